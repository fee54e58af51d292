#!/usr/bin/env bash
# Slow and stalled readers of large answers against the agent daemon, for one build or for two
# side by side (before and after a change, in one run). Run by hand:
#
#   bash bench/http/slow_readers.sh [BUILD_DIR] [OTHER_BUILD_DIR]     # default: build
#
# Each build's daemon runs twice, in private run trees: over HTTPS and over plain HTTP, with
# the default Timeout (15 s), the real library over the simulator, a 16 MiB public file
# big.bin, and 8 MiB of incompressible bytes in log/ so that the support-data archive is large.
# Figures, per build:
#   held     HELD readers (50) ask for big.bin over HTTPS and never read it: what the daemon's
#            sockets hold unacknowledged for each, and how much the host's TCP memory grew per
#            reader (both ends of each connection; other work on the machine adds its noise to
#            this figure). One build at a time.
#   readers  all at once, for SECONDS (70): big.bin over HTTPS at 20,000 B/s and at 8,000 B/s
#            (the minimum rate is 64 KiB per 15 s, 4,369 B/s; over loopback a reader's
#            acknowledgements come a 64 KiB segment at a time, so nearer to it a reader shows
#            progress only about a timeout apart), over HTTP at 50,000 B/s, and the console's
#            support-data archive over HTTPS at 20,000 B/s: what each got, and whether it was
#            cut.
#   cut      a reader takes 300,000 bytes of cut.bin (big.bin again) over HTTPS, then stalls
#            until the daemon cuts it (at the same time as the readers): what it got against
#            what its access-log line counts.
# The load average is printed first: a loaded machine slows the readers, not the rules.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../.."

held=${HELD:-50}
seconds=${SECONDS_EACH:-70}
builds=()
for arg in "${1:-build}" ${2:+"$2"}; do
  builds+=("$(cd "$arg" && pwd)")
done

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target http_reader_bench -j4 >/dev/null
reader=$PWD/build/bench/http/http_reader_bench
for build in "${builds[@]}"; do
  cmake --build "$build" -j4 --target vltagent dqvtj qvtsim qvtsim_platform >/dev/null
done

# shellcheck source=bench/bench_agent.sh
. "$here/../bench_agent.sh"

work=$(mktemp -d /tmp/slow-readers-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

umask 077
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -subj /CN=localhost -keyout "$work/agent.key" -out "$work/agent.crt" >/dev/null 2>&1
head -c $((16 << 20)) /dev/urandom >"$work/big.bin"
head -c $((8 << 20)) /dev/urandom >"$work/noise.bin"
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# start_tree NAME BUILD secure|plain: a run tree under $work/NAME and its daemon; sets port.
start_tree() {
  local tree=$work/$1 build=$2 kind=$3
  mkdir -p "$tree"/{bin,lib,conf,htdocs,log,private}
  install -m 0755 "$build/agent/src/vltagent" "$tree/bin/vltagent"
  install -m 0755 "$(find -H "$build/agent/lib" -name libdqvtj.so -type f | head -1)" "$tree/lib/"
  cp "$work/agent.key" "$work/agent.crt" "$tree/conf/"
  ln "$work/big.bin" "$tree/htdocs/big.bin"
  ln "$work/big.bin" "$tree/htdocs/cut.bin"
  ln "$work/noise.bin" "$tree/log/noise.bin"
  echo '<!DOCTYPE html><title>agent</title>' >"$tree/htdocs/index.html"
  port=$(free_port)
  local listen="Port $port"
  if [ "$kind" = secure ]; then
    listen="SecureServer yes
SecurePort $port
SSLKeyFile conf/agent.key
SSLCertificateFile conf/agent.crt"
  fi
  cat >"$tree/conf/tarsel.conf" <<CONF
ServerRoot $tree
Path htdocs
PidFile log/vltagent.pid
LogFile log/access.log
$listen
CONF
  bench_user "$tree"
  unset bench_password
  bench_start_agent "$tree" "$build"
  pids+=("$agent_pid")
  for _ in $(seq 100); do
    grep -q "Server is running on port" "$tree/log/stdout.log" 2>/dev/null && return 0
    kill -0 "$agent_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "bench: the agent of $tree did not start:" >&2
  tail -20 "$tree/log/stdout.log" >&2 || true
  exit 1
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
declare -A tls_port plain_port auth
for i in "${!builds[@]}"; do
  start_tree "secure$i" "${builds[$i]}" secure
  tls_port[$i]=$port
  auth[$i]=$BENCH_AUTH
  start_tree "plain$i" "${builds[$i]}" plain
  plain_port[$i]=$port
done

for i in "${!builds[@]}"; do
  echo "== ${builds[$i]}"
  echo "held:    $("$reader" "${tls_port[$i]}" tls held "$held" 5 /big.bin)"
  sleep 20  # the stalled readers leave the daemon
done

readers=()
for i in "${!builds[@]}"; do
  out=$work/readers$i
  mkdir -p "$out"
  "$reader" "${tls_port[$i]}" tls read 20000 "$seconds" /big.bin >"$out/tls20000" &
  readers+=($!)
  "$reader" "${tls_port[$i]}" tls read 8000 "$seconds" /big.bin >"$out/tls8000" &
  readers+=($!)
  "$reader" "${plain_port[$i]}" read 50000 "$seconds" /big.bin >"$out/plain50000" &
  readers+=($!)
  BENCH_AUTH=${auth[$i]} "$reader" "${tls_port[$i]}" tls read 20000 "$seconds" \
    /JSONRPCServiceApp/SupportSaveController.do console >"$out/support" &
  readers+=($!)
  "$reader" "${tls_port[$i]}" tls read 1000000 "$seconds" /cut.bin stop=300000 >"$out/cut" &
  readers+=($!)
done
wait "${readers[@]}"

for i in "${!builds[@]}"; do
  out=$work/readers$i
  echo "== ${builds[$i]}"
  echo "https 20,000 B/s:   $(cat "$out/tls20000")"
  echo "https 8,000 B/s:    $(cat "$out/tls8000")"
  echo "http 50,000 B/s:    $(cat "$out/plain50000")"
  echo "support archive:    $(cat "$out/support")"
  logged=$(grep '"GET /cut.bin HTTP/1.1" 200 ' "$work/secure$i/log/access.log" | awk '{ print $NF }')
  echo "cut after 300,000:  $(cat "$out/cut"); its access-log line counts $logged bytes"
done
