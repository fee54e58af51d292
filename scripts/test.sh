#!/usr/bin/env bash
# Sets up, builds and runs every test: the format and layer checks, the
# normal build, the same suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, the racing pairs of the libraries built with
# ThreadSanitizer, and a short run of each libFuzzer target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)

echo "== format"
bash scripts/check-format.sh

echo "== agent library layers"
bash scripts/check-layers.sh

export CTEST_OUTPUT_ON_FAILURE=1

echo "== normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --timeout 300

echo "== sanitized build (address, undefined)"
cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DQVT_SANITIZE=ON >/dev/null
cmake --build build-san -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-san -j"$jobs" --timeout 600

# The calls that once raced, from two threads each, built with ThreadSanitizer:
# only the libraries, the simulator and that table. The whole ThreadSanitizer
# build (scripts/tsan.sh: the daemon and every test that runs threads) is run
# by hand: it would take CI past its time on two cores.
echo "== racing pairs (ThreadSanitizer)"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVT_TSAN=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target racing_pairs_test
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp" \
  ctest --test-dir build-tsan -R '/RacingPairs[.]' -j"$jobs" --timeout 300

# Each target for a few seconds from its seed corpus; scripts/fuzz-long.sh runs
# them for minutes by hand.
echo "== fuzz targets (short runs)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DQVT_FUZZ=ON \
  -DQVT_FUZZ_SECONDS="${QVT_FUZZ_SECONDS:-15}" >/dev/null
cmake --build build-fuzz -j"$jobs"
ctest --test-dir build-fuzz -L fuzz -j"$jobs" --no-tests=ignore
