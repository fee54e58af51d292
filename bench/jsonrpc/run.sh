#!/usr/bin/env bash
# JSON-RPC throughput of the agent daemon over HTTPS: "system.describe",
# "os.version" and "discovery.getAllHbasByHost" (agent library over the
# simulator) at 10 keep-alive connections, and, when nginx is installed,
# nginx serving a static file over HTTPS on the same machine for scale.
# Run by hand after a build; needs wrk (apt-get install wrk).
#
# Usage: bench/jsonrpc/run.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
seconds=${2:-10}
command -v wrk >/dev/null || { echo "bench: wrk is missing (apt-get install wrk)" >&2; exit 1; }

tree=$(mktemp -d /tmp/vltagent-bench-XXXXXX)
agent_pid=""
nginx_pid=""
cleanup() {
  [ -n "$agent_pid" ] && kill "$agent_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  rm -rf "$tree"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

mkdir -p "$tree"/{bin,lib,conf,htdocs,log}
install -m 0755 "$build/agent/src/vltagent" "$tree/bin/vltagent"
[ -f "$build/agent/lib/libdqvtj.so" ] && install -m 0755 "$build/agent/lib/libdqvtj.so" "$tree/lib/"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
  -keyout "$tree/conf/key.pem" -out "$tree/conf/cert.pem" 2>/dev/null
printf 'log4j.rootLogger=WARN, A\nlog4j.appender.A=org.apache.log4j.FileAppender\nlog4j.appender.A.File=log/agent.log\nlog4j.appender.A.layout=org.apache.log4j.SimpleLayout\n' \
  > "$tree/conf/log4j.properties"
# shellcheck source=bench/bench_agent.sh
. "$here/../bench_agent.sh"
bench_user "$tree"
unset bench_password
port=$(free_port)
cat > "$tree/conf/tarsel.conf" <<CONF
ServerRoot $tree
Path htdocs
SecureServer yes
SecurePort $port
SSLKeyFile conf/key.pem
SSLCertificateFile conf/cert.pem
KeepAlive 65535
CONF
# The agent library answers from the simulator's default adapters.
if [ -x "$build/sim/qvtsim" ] && [ -f "$build/sim/libqvtsim.so" ]; then
  "$build/sim/qvtsim" init --root "$tree/sim-root" >/dev/null
  export QVT_ROOT="$tree/sim-root" QVT_PLATFORM="$build/sim/libqvtsim.so"
fi
(cd "$tree/bin" && exec ./vltagent -c ../conf/tarsel.conf >"$tree/log/stdout.log" 2>&1) &
agent_pid=$!
for _ in $(seq 100); do
  curl -sk -o /dev/null "https://127.0.0.1:$port/" && break
  sleep 0.1
done

for method in system.describe os.version discovery.getAllHbasByHost; do
  echo "== vltagent JSON-RPC $method, 10 keep-alive connections, HTTPS, ${seconds}s"
  BENCH_METHOD=$method wrk -t2 -c10 -d"${seconds}s" -s "$here/jsonrpc.lua" "https://127.0.0.1:$port"
done

if command -v nginx >/dev/null; then
  nport=$(free_port)
  head -c 4096 /dev/urandom > "$tree/htdocs/file.bin"
  cat > "$tree/conf/nginx.conf" <<NGINX
worker_processes 1;
pid $tree/log/nginx.pid;
error_log $tree/log/nginx-error.log;
daemon off;
events { worker_connections 64; }
http {
  access_log off;
  server {
    listen 127.0.0.1:$nport ssl;
    ssl_certificate $tree/conf/cert.pem;
    ssl_certificate_key $tree/conf/key.pem;
    root $tree/htdocs;
  }
}
NGINX
  nginx -c "$tree/conf/nginx.conf" -p "$tree" &
  nginx_pid=$!
  sleep 0.5
  echo "== nginx static 4 KiB file, 10 keep-alive connections, HTTPS, ${seconds}s (for scale)"
  wrk -t2 -c10 -d"${seconds}s" "https://127.0.0.1:$nport/file.bin"
else
  echo "== nginx is not installed; no static-file figure for scale"
fi
