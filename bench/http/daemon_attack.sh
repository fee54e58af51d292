#!/usr/bin/env bash
# The console against an attacked agent daemon, for one build: for each form of unauthenticated
# attack, how many "os.version" requests the console gets answered and the worst latency, and
# the memory the daemon holds for many waiting connections and after they leave. Run by hand:
#
#   bash bench/http/daemon_attack.sh [BUILD_DIR]     # default: build
#
# Settings (environment): ATTACK_SECONDS=60 per form, ATTACKERS=30, HELLOS=2048 ClientHellos
# in flight, ONEBYTE=20000 connections that send one byte of a TLS record from
# ONEBYTE_ADDRESSES=253 addresses, MANY_HELLOS=3000 ClientHellos in flight from as many
# addresses, HELD=4096 connections for the memory figures, AGENT_PORT=18490, FORMS (default
# "silent slowhead optionsbody webstartbody stalledreader hellos plainontls onebyte
# manyhellos"; " " for none), MEMORY=1 (0 leaves the memory figures out), FDLIMIT=1 (0 leaves
# the descriptor limit out), FD_LIMIT=1024, FD_READERS=600, FD_FILE_MIB=16, FD_SEGMENT=1024.
#
# The daemon of BUILD_DIR runs from BUILD_DIR/agent-run as scripts/run-agent.sh lays it out
# (HTTPS, the simulator's adapters) with a user "bench" added and a 4 MiB public file
# htdocs/console.jar. The memory figures come first, from the fresh daemon; then each form.
# The attackers (this tree's build/bench/http/http_attack_bench) connect from 127.0.0.1, the
# console from 127.0.0.2; a request not answered 2xx within 30 s counts as 30 s. For the failed
# handshakes (plainontls) the growth of log/stdout.log and log/vltagent.log is printed too, and
# for every form the kernel's listen-queue overflows meanwhile (nstat), which drop connections,
# the console's too, and the daemon's peak resident memory. onebyte and manyhellos come from 127.1.x.y addresses; onebyte's
# connections are bounded by this shell's descriptor limit too.
#
# Last, the descriptor limit: the daemon is started again under FD_LIMIT descriptors (soft and
# hard, so that it cannot raise its own), FD_READERS stalled readers take a public file of
# FD_FILE_MIB MiB while the console logs in, the password file is rewritten half way through
# (another user's password set with vltagent -s), and the console logs in again after the
# readers have left. The readers ask for FD_SEGMENT-byte segments, so that the host's kernel
# buffers little for each (over loopback it would hold megabytes a reader). The daemon's open
# descriptors at the end of the readers' time are printed. The daemon is stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=$(cd "${1:-build}" && pwd)
seconds=${ATTACK_SECONDS:-60}
attackers=${ATTACKERS:-30}
hellos=${HELLOS:-2048}
onebyte=${ONEBYTE:-20000}
onebyte_addresses=${ONEBYTE_ADDRESSES:-253}
many_hellos=${MANY_HELLOS:-3000}
held=${HELD:-4096}
port=${AGENT_PORT:-18490}
forms=${FORMS:-silent slowhead optionsbody webstartbody stalledreader hellos plainontls onebyte manyhellos}
memory=${MEMORY:-1}
fdlimit=${FDLIMIT:-1}
fd_limit=${FD_LIMIT:-1024}
fd_readers=${FD_READERS:-600}
fd_file_mib=${FD_FILE_MIB:-16}
fd_segment=${FD_SEGMENT:-1024}

# The attackers' own connections; what this shell allows, less some for the rest.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
room=$(($(ulimit -n) - 100))
[ "$onebyte" -gt "$room" ] && onebyte=$room

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target http_attack_bench -j3 >/dev/null
attack=$PWD/build/bench/http/http_attack_bench

AGENT_PORT=$port bash scripts/run-agent.sh "$build" >/dev/null
tree=$build/agent-run
pid=$(cat "$tree/log/vltagent.pid")
trap 'kill "$pid" 2>/dev/null || true; rm -f "${peakfile:-}"' EXIT
# shellcheck source=bench/bench_agent.sh
. bench/bench_agent.sh
bench_user "$tree"
unset bench_password
head -c $((4 << 20)) /dev/zero | tr '\0' 'j' >"$tree/htdocs/console.jar"

size() { stat -c %s "$1" 2>/dev/null || echo 0; }
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
overflows_start() { command -v nstat >/dev/null && nstat -n || true; }
# The kernel's listen-queue overflows since overflows_start ("-" without nstat).
overflows() {
  command -v nstat >/dev/null || { echo -; return; }
  nstat -z TcpExtListenOverflows 2>/dev/null | awk '/ListenOverflows/ { print $2 }'
}
# The daemon's resident memory, its peak in KiB written to $1 every half second until killed.
rss_peak() {
  local peak=0 now
  while sleep 0.5; do
    now=$(rss) || break
    [ "$now" -gt "$peak" ] && peak=$now && echo "$peak" >"$1"
  done
}

echo "build: $build (pid $pid, port $port)"
if [ "$memory" = 1 ]; then
  # The daemon's resident memory: idle (fresh, after a few console requests), while HELD
  # connections wait (silent ones are taken in only once the deferred accept has passed,
  # 15 s), and 20 s after they left; before the forms below, which leave their own traces.
  "$attack" "$port" silent tls 2 attackers=1 console from=127.0.0.2 >/dev/null
  sleep 2
  echo "memory: idle $(rss) KiB"
  for kind in silent heldhellos; do
    "$attack" "$port" "$kind" tls 25 "attackers=$held" hold >/dev/null &
    holder=$!
    peak=0
    for _ in $(seq 26); do
      sleep 1
      now=$(rss)
      [ "$now" -gt "$peak" ] && peak=$now
    done
    wait "$holder"
    sleep 20
    echo "memory: $held $kind: waiting $peak KiB, 20 s after they left $(rss) KiB"
  done
fi

peakfile=$(mktemp)
printf '%-14s %10s %10s %10s %12s %10s %12s\n' form requests median_ms worst_ms attacks overflows \
  peak_rss_kib
for form in $forms; do
  kind=$form
  count=$attackers
  extra=()
  case $form in
  hellos) count=$hellos ;;
  onebyte) count=$onebyte extra=("addresses=$onebyte_addresses") ;;
  manyhellos) kind=hellos count=$many_hellos extra=("addresses=$many_hellos") ;;
  esac
  out_before=$(size "$tree/log/stdout.log")
  log_before=$(size "$tree/log/vltagent.log")
  overflows_start
  echo 0 >"$peakfile"
  rss_peak "$peakfile" &
  sampler=$!
  read -r _ requests _ median _ worst _ attacks < <("$attack" "$port" "$kind" tls "$seconds" \
    /console.jar "attackers=$count" ${extra[@]+"${extra[@]}"} console from=127.0.0.2)
  kill "$sampler" 2>/dev/null || true
  printf '%-14s %10s %10s %10s %12s %10s %12s\n' "$form" "$requests" "$median" "$worst" \
    "$attacks" "$(overflows)" "$(cat "$peakfile")"
  if [ "$form" = plainontls ]; then
    echo "  log/stdout.log grew by $(($(size "$tree/log/stdout.log") - out_before)) bytes," \
      "log/vltagent.log by $(($(size "$tree/log/vltagent.log") - log_before)) bytes"
  fi
  sleep 16  # the attack's last connections leave the waiting room
done


if [ "$fdlimit" = 1 ]; then
  head -c $((fd_file_mib << 20)) /dev/zero | tr '\0' 'j' >"$tree/htdocs/large.bin"
  AGENT_PORT=$port prlimit --nofile="$fd_limit:$fd_limit" bash scripts/run-agent.sh "$build" \
    >/dev/null
  pid=$(cat "$tree/log/vltagent.pid")
  echo "descriptor limit: $(awk '/open files/ { print $4 ":" $5 }' "/proc/$pid/limits")," \
    "$fd_readers stalled readers of $fd_file_mib MiB, the password file rewritten half way"
  (
    sleep $((seconds / 2))
    other=$(openssl rand -hex 16)
    printf '%s\n%s\n' "$other" "$other" | (cd "$tree/bin" && ./vltagent -s changer >/dev/null 2>&1)
  ) &
  (
    sleep $((seconds - 2))
    echo "  daemon's open descriptors near the end: $(ls "/proc/$pid/fd" | wc -l)"
  ) &
  read -r _ requests _ median _ worst _ attacks < <("$attack" "$port" stalledreader tls \
    "$seconds" /large.bin "attackers=$fd_readers" "segment=$fd_segment" console from=127.0.0.2)
  wait
  printf '%-14s %10s %10s %10s %12s\n' form requests median_ms worst_ms attacks
  printf '%-14s %10s %10s %10s %12s\n' during "$requests" "$median" "$worst" "$attacks"
  sleep 2
  read -r _ requests _ median _ worst _ attacks < <("$attack" "$port" silent tls 10 attackers=1 \
    console from=127.0.0.2)
  printf '%-14s %10s %10s %10s %12s\n' after "$requests" "$median" "$worst" "$attacks"
fi
