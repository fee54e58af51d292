#!/usr/bin/env bash
# The access log under a flood of unauthenticated requests: keep-alive connections pipelining
# requests with long request lines (every one a 404, every one logged) against the agent
# daemon over HTTPS, and what the access log's files hold before and after. Run by hand:
#
#   bash bench/http/access_log_flood.sh [BUILD_DIR]     # default: build
#
# Settings (environment): FLOOD_SECONDS=60, CONNECTIONS=40, AGENT_PORT=18491, and
# LOG_LIMITS (tarsel.conf lines for the access log's bounds, e.g. "LogFileSize 5MB"; default
# none: the defaults, 100 MiB in all).
#
# The daemon of BUILD_DIR runs from BUILD_DIR/agent-run as scripts/run-agent.sh lays it out
# (HTTPS, Timeout 15); the flood (this tree's build/bench/http/http_pipeline_flood) connects
# from 127.0.0.1. The daemon is stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=$(cd "${1:-build}" && pwd)
seconds=${FLOOD_SECONDS:-60}
connections=${CONNECTIONS:-40}
port=${AGENT_PORT:-18491}
limits=${LOG_LIMITS:-}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target http_pipeline_flood -j3 >/dev/null
flood=$PWD/build/bench/http/http_pipeline_flood

AGENT_PORT=$port bash scripts/run-agent.sh "$build" >/dev/null
tree=$build/agent-run
if [ -n "$limits" ]; then
  # run-agent.sh rewrites tarsel.conf at every start: add the bounds and start again.
  pid=$(cat "$tree/log/vltagent.pid")
  kill "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  printf '%s\n' "$limits" >>"$tree/conf/tarsel.conf"
  (cd "$tree/bin" && ./vltagent -d -c ../conf/tarsel.conf >>"$tree/log/stdout.log" 2>&1)
  sleep 1
fi
pid=$(cat "$tree/log/vltagent.pid")
trap 'kill "$pid" 2>/dev/null || true' EXIT

# Bytes and number of the access log's files.
log_bytes() { cat "$tree"/log/access.log* 2>/dev/null | wc -c; }
log_files() { find "$tree/log" -maxdepth 1 -name 'access.log*' | wc -l; }

echo "build: $build (pid $pid, port $port)${limits:+, $limits}"
before=$(log_bytes)
echo "access log before: $before bytes in $(log_files) files"
start=$(date +%s.%N)
answered=$("$flood" "$port" tls "$seconds" "connections=$connections" | awk '{ print $2 }')
took=$(echo "$(date +%s.%N) - $start" | bc)
after=$(log_bytes)
printf 'flood: %s connections, %.1f s, %s requests answered (%.0f a second)\n' \
  "$connections" "$took" "$answered" "$(echo "$answered / $took" | bc -l)"
printf 'access log after: %s bytes (%.1f MiB) in %s files\n' \
  "$after" "$(echo "$after / 1048576" | bc -l)" "$(log_files)"
ls -l "$tree"/log/access.log*
