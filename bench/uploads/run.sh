#!/usr/bin/env bash
# Uploads per second as files pile up in the agent's private directory. Run by
# hand; it is not part of the tests.
#
#   bash bench/uploads/run.sh [BUILD_DIR]      # default BUILD_DIR: build
#
# Starts the agent (plain HTTP, the real library over the simulator's default
# topology) in a private run tree under a mktemp -d folder, then PUTs FILES
# one-byte boot-code images under distinct names over one keep-alive
# connection, without flashing them, so every one stays in private/. Prints
# the uploads per second for each STEP of files (0-5000, 5000-10000, ...).
#
# Settings (environment): FILES (10000), STEP (5000), CONF_EXTRA (lines added
# to conf/tarsel.conf; default "UploadFiles FILES", so that the file bound is
# not met; empty for an agent that does not know the key), AGENT (the vltagent
# program to run; default BUILD_DIR/agent/src/vltagent).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../.."

build_arg=${1:-build}
files=${FILES:-10000}
step=${STEP:-5000}
conf_extra=${CONF_EXTRA-UploadFiles $files}

if [ ! -f "$build_arg/CMakeCache.txt" ]; then
  cmake -S . -B "$build_arg" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
build=$(cd "$build_arg" && pwd)
cmake --build "$build" -j4 --target vltagent dqvtj qvtsim qvtsim_platform >/dev/null
agent=${AGENT:-$build/agent/src/vltagent}

tree=$(mktemp -d /tmp/agent-uploads-XXXXXX)
agent_pid=""
cleanup() {
  if [ -n "$agent_pid" ]; then
    kill -TERM "$agent_pid" 2>/dev/null || true
    wait "$agent_pid" 2>/dev/null || true
  fi
  rm -rf "$tree"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

umask 077
mkdir -p "$tree"/{bin,lib,conf,htdocs,log,private}
install -m 0755 "$agent" "$tree/bin/vltagent"
install -m 0755 "$build/agent/lib/libdqvtj.so" "$tree/lib/libdqvtj.so"
echo '<!DOCTYPE html><title>agent</title>' >"$tree/htdocs/index.html"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$tree/conf/tarsel.conf" <<CONF
ServerRoot $tree
Port $port
Path htdocs
PidFile log/vltagent.pid
KeepAlive 65535
$conf_extra
CONF

# shellcheck source=bench/bench_agent.sh
. "$here/../bench_agent.sh"
bench_user "$tree"
unset bench_password

bench_start_agent "$tree" "$build"
for _ in $(seq 100); do
  grep -q "Server is running on port" "$tree/log/stdout.log" 2>/dev/null && break
  kill -0 "$agent_pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q "Server is running on port" "$tree/log/stdout.log" 2>/dev/null; then
  echo "bench: the agent did not start:" >&2
  tail -20 "$tree/log/stdout.log" >&2 || true
  exit 1
fi

python3 - "$port" "$files" "$step" <<'PY'
import http.client, os, sys, time
port, files, step = (int(a) for a in sys.argv[1:4])
headers = {"Authorization": "Basic " + os.environ["BENCH_AUTH"]}
conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
start = time.monotonic()
for i in range(files):
    conn.request("PUT", "/JSONRPCServiceApp/EfiUpload/image-%06d.img" % i, b"x", headers)
    reply = conn.getresponse()
    reply.read()
    if reply.status != 200:
        sys.exit("bench: upload %d answered %d" % (i, reply.status))
    if (i + 1) % step == 0:
        now = time.monotonic()
        print("files %5d-%5d: %7.0f uploads/s" % (i + 1 - step, i + 1, step / (now - start)))
        start = now
PY
