#!/usr/bin/env bash
# The console against an attacked agent daemon, for one build: for each form of unauthenticated
# attack, how many "os.version" requests the console gets answered and the worst latency, and
# the memory the daemon holds for many waiting connections and after they leave. Run by hand:
#
#   bash bench/http/daemon_attack.sh [BUILD_DIR]     # default: build
#
# Settings (environment): ATTACK_SECONDS=60 per form, ATTACKERS=30, HELLOS=2048 ClientHellos
# in flight, HELD=4096 connections for the memory figures, AGENT_PORT=18490, FORMS (default
# "silent slowhead optionsbody webstartbody stalledreader hellos plainontls"; " " for none),
# MEMORY=1 (0 leaves the memory figures out).
#
# The daemon of BUILD_DIR runs from BUILD_DIR/agent-run as scripts/run-agent.sh lays it out
# (HTTPS, the simulator's adapters) with a user "bench" added and a 4 MiB public file
# htdocs/console.jar. The memory figures come first, from the fresh daemon; then each form.
# The attackers (this tree's build/bench/http/http_attack_bench) connect from 127.0.0.1, the
# console from 127.0.0.2; a request not answered 2xx within 30 s counts as 30 s. For the failed
# handshakes (plainontls) the growth of log/stdout.log and log/vltagent.log is printed too. The
# daemon is stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=$(cd "${1:-build}" && pwd)
seconds=${ATTACK_SECONDS:-60}
attackers=${ATTACKERS:-30}
hellos=${HELLOS:-2048}
held=${HELD:-4096}
port=${AGENT_PORT:-18490}
forms=${FORMS:-silent slowhead optionsbody webstartbody stalledreader hellos plainontls}
memory=${MEMORY:-1}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target http_attack_bench -j3 >/dev/null
attack=$PWD/build/bench/http/http_attack_bench

AGENT_PORT=$port bash scripts/run-agent.sh "$build" >/dev/null
tree=$build/agent-run
pid=$(cat "$tree/log/vltagent.pid")
trap 'kill "$pid" 2>/dev/null || true' EXIT
# shellcheck source=bench/bench_agent.sh
. bench/bench_agent.sh
bench_user "$tree"
unset bench_password
head -c $((4 << 20)) /dev/zero | tr '\0' 'j' >"$tree/htdocs/console.jar"

size() { stat -c %s "$1" 2>/dev/null || echo 0; }
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }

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

printf '%-14s %10s %10s %10s %12s\n' form requests median_ms worst_ms attacks
for form in $forms; do
  count=$attackers
  [ "$form" = hellos ] && count=$hellos
  out_before=$(size "$tree/log/stdout.log")
  log_before=$(size "$tree/log/vltagent.log")
  read -r _ requests _ median _ worst _ attacks < <("$attack" "$port" "$form" tls "$seconds" \
    /console.jar "attackers=$count" console from=127.0.0.2)
  printf '%-14s %10s %10s %10s %12s\n' "$form" "$requests" "$median" "$worst" "$attacks"
  if [ "$form" = plainontls ]; then
    echo "  log/stdout.log grew by $(($(size "$tree/log/stdout.log") - out_before)) bytes," \
      "log/vltagent.log by $(($(size "$tree/log/vltagent.log") - log_before)) bytes"
  fi
  sleep 16  # the attack's last connections leave the waiting room
done

