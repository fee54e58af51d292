#!/usr/bin/env bash
# Installs, from Debian's packages only, whatever the build, the tests and the
# benchmarks need and this machine lacks. Safe to run again: it installs
# nothing that is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libjsoncpp-dev liblog4cxx-dev
  libssl-dev openssl
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  libhbaapi-dev
  curl
  zip unzip
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
