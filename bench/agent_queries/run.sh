#!/usr/bin/env bash
# Cost of the agent's discovery queries over the adapter simulator, run by hand
# (never from the tests). See README.md beside this file.
#
#   bench/agent_queries/run.sh [BUILD_DIR]      (default: build)
#
# Settings (environment):
#   DURATION=3            seconds of load per method and connection count
#   CONNECTIONS="10 1 20" connection counts; the first is the main figure (every method), the
#                         others (the five main methods) show how the CPU use follows the load
#   KEEPALIVE=65535       requests per connection before the agent closes it
#                         (the agent's own default is 30)
#   LIB_MIN_TIME=0.5      minimum seconds per agent library start figure
#   LIB_REPETITIONS=3     repetitions of each; the median is printed
#   RUNS=1                runs of part 1; with more, the median of each figure follows
#   KEEP_TREE=1           keep the private run tree (its path is printed)
#   QVTSIM_JOURNAL_PAYLOAD=0  journal payload bytes (1) or not (0, as the run
#                         command's tree)
#
# 1. Builds the agent, its library and the simulator, lays out a private run
#    tree under a mktemp folder the way scripts/run-agent.sh lays out
#    build/agent-run (TLS key and certificate, a user with a random password,
#    the simulator's default topology), starts the agent on a free loopback
#    port and loads it with wrk over HTTPS keep-alive connections with Basic
#    authentication, one JSON-RPC method at a time. For each it prints the
#    requests per second, the ratio to "os.version" at the same connection
#    count, and the agent's CPU use (utime+stime from /proc/PID/stat over the
#    wall time of the run; 100% is one core).
# 2. Times the agent library's start over 2, 16, 128 and 512 simulated IOCs
#    (bench/agent_lib) and the HBA API library's load and enumeration over 4
#    to 512 (bench/snia), and prints the CPU time per IOC against 16 IOCs.
# 3. Prints the size of the simulator's journal under the agent's simulated
#    root.
# The agent is stopped on every exit; every wait is bounded.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
cd "$repo"

build_arg=${1:-build}
duration=${DURATION:-3}
connections=${CONNECTIONS:-10 1 20}
keepalive=${KEEPALIVE:-65535}
lib_min_time=${LIB_MIN_TIME:-0.5}
lib_repetitions=${LIB_REPETITIONS:-3}
runs=${RUNS:-1}

case "$duration" in '' | *[!0-9]* | 0)
  echo "bench: DURATION must be a whole number of seconds above 0" >&2
  exit 2
  ;;
esac
case "$runs" in '' | *[!0-9]* | 0)
  echo "bench: RUNS must be a whole number above 0" >&2
  exit 2
  ;;
esac
case "$lib_repetitions" in '' | *[!0-9]* | 0)
  echo "bench: LIB_REPETITIONS must be a whole number above 0" >&2
  exit 2
  ;;
esac
for c in $connections; do
  case "$c" in '' | *[!0-9]* | 0)
    echo "bench: CONNECTIONS must list whole numbers above 0" >&2
    exit 2
    ;;
  esac
done

# --- tools -------------------------------------------------------------------
if ! command -v wrk >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "bench: installing wrk"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends wrk
fi
for tool in wrk openssl curl python3 timeout; do
  command -v "$tool" >/dev/null 2>&1 || { echo "bench: $tool is missing" >&2; exit 1; }
done

# --- build -------------------------------------------------------------------
if [ ! -f "$build_arg/CMakeCache.txt" ]; then
  cmake -S . -B "$build_arg" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
build=$(cd "$build_arg" && pwd)
echo "bench: building the agent, its library and the simulator in $build"
cmake --build "$build" -j4 --target vltagent dqvtj qvtsim qvtsim_platform >/dev/null
lib_bench=""
if cmake --build "$build" -j4 --target agent_lib_bench >/dev/null 2>&1; then
  lib_bench="$build/bench/agent_lib/agent_lib_bench"
fi
snia_bench=""
if cmake --build "$build" -j4 --target snia_bench >/dev/null 2>&1; then
  snia_bench="$build/bench/snia/snia_bench"
fi

# --- private run tree --------------------------------------------------------
tree=$(mktemp -d /tmp/agent-queries-XXXXXX)
agent_pid=""
stop_agent() {
  [ -n "$agent_pid" ] || return 0
  kill -TERM "$agent_pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$agent_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$agent_pid" 2>/dev/null || true
  wait "$agent_pid" 2>/dev/null || true
  agent_pid=""
}
cleanup() {
  stop_agent
  if [ -n "${KEEP_TREE:-}" ]; then
    echo "bench: run tree kept in $tree"
  else
    rm -rf "$tree"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

umask 077
mkdir -p "$tree"/{bin,lib,conf,htdocs,log,private}
install -m 0755 "$build/agent/src/vltagent" "$tree/bin/vltagent"
install -m 0755 "$build/agent/lib/libdqvtj.so" "$tree/lib/libdqvtj.so"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
  -keyout "$tree/conf/agent.key" -out "$tree/conf/agent.crt" 2>/dev/null
printf 'text/html html htm\napplication/json json\n' >"$tree/conf/mime.types"
echo '<!DOCTYPE html><title>agent</title>' >"$tree/htdocs/index.html"
cat >"$tree/conf/log4j.properties" <<'PROPS'
log4j.rootLogger=INFO, AgentLog
log4j.appender.AgentLog=org.apache.log4j.RollingFileAppender
log4j.appender.AgentLog.File=log/vltagent.log
log4j.appender.AgentLog.MaxFileSize=5MB
log4j.appender.AgentLog.MaxBackupIndex=3
log4j.appender.AgentLog.layout=org.apache.log4j.PatternLayout
log4j.appender.AgentLog.layout.ConversionPattern=%d{ISO8601} %-5p [%c] %m%n
PROPS

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}
port=$(free_port)
cat >"$tree/conf/tarsel.conf" <<CONF
ServerRoot $tree
Path htdocs
MimeTypes conf/mime.types
Default index.html
SecureServer yes
SecurePort $port
SSLKeyFile conf/agent.key
SSLCertificateFile conf/agent.crt
PidFile log/vltagent.pid
LogFile log/access.log
KeepAlive $keepalive
CONF

# shellcheck source=bench/bench_agent.sh
. "$here/../bench_agent.sh"
bench_user "$tree"
unset bench_password

# As in the run command's tree, the journal keeps which commands came, not
# their bytes, unless QVTSIM_JOURNAL_PAYLOAD=1.
export QVTSIM_JOURNAL_PAYLOAD="${QVTSIM_JOURNAL_PAYLOAD:-0}"
bench_start_agent "$tree" "$build"
url="https://127.0.0.1:$port/JSONRPCServiceApp/JSON-RPC"
ready=""
for _ in $(seq 100); do
  if curl -s -o /dev/null --max-time 2 --cacert "$tree/conf/agent.crt" "https://127.0.0.1:$port/"; then
    ready=yes
    break
  fi
  kill -0 "$agent_pid" 2>/dev/null || break
  sleep 0.1
done
# The subshell became the agent (exec), so its pid is the agent's.
if [ "$(readlink "/proc/$agent_pid/exe" 2>/dev/null || true)" != "$tree/bin/vltagent" ]; then
  ready=""
fi
if [ -z "$ready" ]; then
  echo "bench: the agent did not answer on 127.0.0.1:$port:" >&2
  tail -20 "$tree/log/stdout.log" >&2 || true
  exit 1
fi

# The read-only console methods the agent answers on this topology, each with
# parameters that make it answer (bench/agent_queries/methods.py); os.version
# and the four main methods come first.
if ! timeout 300 python3 "$here/methods.py" "$url" "$tree/conf/agent.crt" \
  >"$tree/log/methods.tsv" 2>"$tree/log/methods.err"; then
  echo "bench: finding the methods failed:" >&2
  tail -20 "$tree/log/methods.err" >&2
  exit 1
fi
methods=()
declare -A params=()
while IFS=$'\t' read -r m p; do
  methods+=("$m")
  params[$m]=$p
done <"$tree/log/methods.tsv"
main_methods=(os.version discovery.getAllHbasByHost discovery.getPortByWwn
  discovery.getDynamicIocStatistics discovery.getHost)
for m in "${main_methods[@]}"; do
  if [ -z "${params[$m]:-}" ]; then
    echo "bench: $m does not answer with a result:" >&2
    cat "$tree/log/methods.err" >&2
    exit 1
  fi
done
sed 's/^bench: /      not answered: /' "$tree/log/methods.err"

ticks_per_second=$(getconf CLK_TCK)
# cpu_ticks PID -> user+system clock ticks of every thread of the process,
# ended ones included
cpu_ticks() {
  sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# load CONNECTIONS METHOD -> "REQ_PER_S CPU_PERCENT MS_CPU_PER_REQUEST BAD_ANSWERS"
load() {
  local conns=$1 method=$2 threads=2 out t0 t1 c0 c1 rate requests bad
  if ! kill -0 "$agent_pid" 2>/dev/null; then
    echo "bench: the agent stopped; see $tree/log/stdout.log" >&2
    return 1
  fi
  [ "$conns" -ge 2 ] || threads=1
  c0=$(cpu_ticks "$agent_pid")
  t0=$(date +%s%N)
  out=$(BENCH_METHOD=$method BENCH_PARAMS=${params[$method]} \
    timeout $((duration + 30)) wrk -t"$threads" -c"$conns" -d"${duration}s" \
    -s "$repo/bench/jsonrpc/jsonrpc.lua" "https://127.0.0.1:$port" 2>"$tree/log/wrk.err")
  t1=$(date +%s%N)
  c1=$(cpu_ticks "$agent_pid")
  printf '%s\n' "$out" >"$tree/log/wrk-$conns-$method.out"
  rate=$(printf '%s\n' "$out" | awk '/^Requests\/sec:/ { print $2 }')
  requests=$(printf '%s\n' "$out" | awk '/ requests in / { print $1 }')
  bad=$(($(grep -c 'unexpected status' "$tree/log/wrk.err" || true) +
    $(printf '%s\n' "$out" | awk '/Non-2xx/ { n += $NF } /Socket errors/ { gsub(",", ""); n += $4 + $6 + $8 + $10 } END { print n + 0 }')))
  awk -v r="${rate:-0}" -v n="${requests:-0}" -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" \
    -v hz="$ticks_per_second" -v bad="$bad" 'BEGIN {
      cpu = (c1 - c0) / hz
      per = 0
      if (n > 0) per = 1000 * cpu / n
      printf "%s %.0f %.4f %d\n", r, 100 * cpu / ((t1 - t0) / 1e9), per, bad }'
  if [ "$bad" -gt 0 ]; then
    # What failed, for the record: wrk's own error lines and the statuses.
    { printf '%s\n' "$out" | grep -E 'Non-2xx|Socket errors' || true
      sort "$tree/log/wrk.err" | uniq -c; } | sed "s/^/bench: $conns $method: /" >&2
  fi
}

echo
echo "== 1. JSON-RPC over HTTPS: agent on 127.0.0.1:$port, simulator default topology,"
echo "      ${duration}s per figure, KeepAlive $keepalive, ${#methods[@]} methods, $runs run(s)"
echo "      (agent_cpu: the agent's user+system time over the wall time, 100% = one core;"
echo "       ms_cpu/req: that time per request; vs_os.ver: against os.version in the same run)"
first_conns=${connections%% *}
: >"$tree/log/figures.tsv"
for run in $(seq "$runs"); do
  [ "$runs" -eq 1 ] || echo "-- run $run of $runs"
  printf '%-6s %-46s %10s %9s %9s %11s %9s %6s\n' conns method req_per_s vs_os.ver agent_cpu \
    ms_cpu/req vs_os.ver errors
  for conns in $connections; do
    # Every method at the first connection count, the main ones at the others.
    if [ "$conns" = "$first_conns" ]; then
      list=("${methods[@]}")
    else
      list=("${main_methods[@]}")
    fi
    base_rate=""
    base_ms=""
    for m in "${list[@]}"; do
      figures=$(load "$conns" "$m")
      read -r rate cpu ms bad <<<"$figures"
      [ -n "$base_rate" ] || base_rate=$rate
      [ -n "$base_ms" ] || base_ms=$ms
      ratios=$(awk -v a="$rate" -v b="$base_rate" -v c="$ms" -v d="$base_ms" 'BEGIN {
        x = "n/a"; y = "n/a"
        if (b > 0) x = sprintf("%.3f", a / b)
        if (d > 0) y = sprintf("%.2f", c / d)
        print x, y }')
      read -r rate_ratio ms_ratio <<<"$ratios"
      printf '%-6s %-46s %10s %9s %8s%% %11s %9s %6s\n' "$conns" "$m" "$rate" "$rate_ratio" "$cpu" \
        "$ms" "$ms_ratio" "$bad"
      printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$run" "$conns" "$m" "$rate" "$rate_ratio" "$ms" \
        "$ms_ratio" >>"$tree/log/figures.tsv"
    done
  done
done
echo
echo "-- median of $runs run(s) at $first_conns connections, with the goals: agent CPU per"
echo "   request within 3x os.version's (2x for the four main methods), throughput at least"
echo "   0.25 of os.version's"
python3 "$here/summary.py" "$tree/log/figures.tsv" "$first_conns" "${main_methods[@]}"
stop_agent

echo
# per_ioc_figures NAME PROGRAM FILTER: runs one library benchmark over the
# simulated IOC counts and prints its per-IOC figures.
per_ioc_figures() {
  timeout 900 "$2" --benchmark_filter="$3" \
    --benchmark_min_time="$lib_min_time" --benchmark_repetitions="$lib_repetitions" \
    --benchmark_out="$tree/log/$1.json" --benchmark_out_format=json >/dev/null 2>"$tree/log/$1.err" || {
    echo "bench: $1 failed:" >&2
    tail -20 "$tree/log/$1.err" >&2
    exit 1
  }
  python3 "$here/per_ioc.py" "$tree/log/$1.json"
}
echo "== 2. Library start over simulated IOCs (median of $lib_repetitions repetitions)"
if [ -z "$lib_bench" ]; then
  echo "bench: agent_lib_bench is not built (Google Benchmark missing); skipped"
else
  echo "-- agent library: init_hba_lib (found: the IOCs discovery kept, at most 128)"
  per_ioc_figures agent_lib "$lib_bench" BM_InitHbaLib
fi
if [ -z "$snia_bench" ]; then
  echo "bench: snia_bench is not built (Google Benchmark or the HBA API library missing); skipped"
else
  echo "-- HBA API library: load, adapter count, name, open, attributes and close of each, free"
  per_ioc_figures snia "$snia_bench" BM_SniaEnumerate
fi

echo
echo "== 3. Simulator journal under the agent's simulated root"
# The agent ends at once (_exit): its last lines still wait in the journal's
# buffer until the simulator writes them out.
"$build/sim/qvtsim" journal --root "$tree/sim-root" --flush >/dev/null 2>&1 || true
journal_bytes=0
journal_lines=0
for f in "$tree/sim-root/.qvtsim"/journal.jsonl*; do
  [ -f "$f" ] || continue
  journal_bytes=$((journal_bytes + $(stat -c %s "$f")))
  journal_lines=$((journal_lines + $(wc -l <"$f")))
  printf '%-40s %12d bytes\n' "$(basename "$f")" "$(stat -c %s "$f")"
done
printf 'total: %d bytes, %d entries\n' "$journal_bytes" "$journal_lines"
