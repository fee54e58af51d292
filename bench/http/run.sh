#!/usr/bin/env bash
# The embedded HTTP server against nginx, serving the same small file, plain and TLS. Run by
# hand:
#
#   bash bench/http/run.sh              # both parts
#   bash bench/http/run.sh throughput   # requests per second only, 10 s per run (DURATION)
#   bash bench/http/run.sh attack       # latency under attack only, 30 s per run (ATTACK_SECONDS)
#
# Throughput: wrk with 10 connections sending "Connection: keep-alive"; each result and the
# ratio (ours / nginx).
# Attack: while 30 attackers keep reopening silent connections ("silent"), and again while 30
# attackers each send a head one byte per second ("slowhead"), a legitimate request is timed
# again and again, alternately from the attackers' address 127.0.0.1 and from 127.0.0.2
# (build/bench/http/http_attack_bench); the number of requests, the median and the worst
# latency, and the ratio of the worst (ours / nginx).
#
# Installs nginx and wrk from Debian's packages when missing, builds the stand-alone server
# (build/agent/src/http/server/tools/httpserver_demo) and the attack program, starts both
# servers on loopback ports and stops them again.
set -euo pipefail
cd "$(dirname "$0")/../.."

part=${1:-all}
duration=${DURATION:-10}
attack_seconds=${ATTACK_SECONDS:-30}
base=${BENCH_PORT_BASE:-18480}
connections=10
threads=2

need=()
command -v nginx >/dev/null 2>&1 || [ -x /usr/sbin/nginx ] || need+=(nginx)
command -v wrk >/dev/null 2>&1 || need+=(wrk)
command -v openssl >/dev/null 2>&1 || need+=(openssl)
if ((${#need[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "bench: installing ${need[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target httpserver_demo http_attack_bench -j3 >/dev/null
demo=build/agent/src/http/server/tools/httpserver_demo
attack=build/bench/http/http_attack_bench

work=$(mktemp -d /tmp/httpbench-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The same small file for both servers; readable by nginx's unprivileged workers.
mkdir -p "$work/www" "$work/nginx"
chmod 755 "$work" "$work/www"
head -c 1024 /dev/zero | tr '\0' 'x' > "$work/www/small.html"
chmod 644 "$work/www/small.html"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -subj /CN=localhost -keyout "$work/server.key" -out "$work/server.crt" >/dev/null 2>&1
chmod 644 "$work/server.key"
echo "text/html html" > "$work/mime.types"

ours_http=$base; ours_https=$((base + 1)); nginx_http=$((base + 2)); nginx_https=$((base + 3))

cat > "$work/plain.conf" <<CONF
Port $ours_http
Path $work/www
MimeTypes $work/mime.types
KeepAlive 30
CONF
cat > "$work/secure.conf" <<CONF
SecureServer yes
SecurePort $ours_https
Path $work/www
MimeTypes $work/mime.types
KeepAlive 30
SSLKeyFile $work/server.key
SSLCertificateFile $work/server.crt
CONF

cat > "$work/nginx/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nodelay on;
  keepalive_requests 30;
  keepalive_timeout 15;
  types { text/html html; }
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$nginx_http;
    listen 127.0.0.1:$nginx_https ssl;
    ssl_certificate $work/server.crt;
    ssl_certificate_key $work/server.key;
    root $work/www;
  }
}
CONF

"$demo" -c "$work/plain.conf" -b 127.0.0.1 > "$work/ours_http.log" 2>&1 & pids+=($!)
"$demo" -c "$work/secure.conf" -b 127.0.0.1 > "$work/ours_https.log" 2>&1 & pids+=($!)
"$nginx_bin" -c "$work/nginx/nginx.conf" -p "$work/nginx" > "$work/nginx.log" 2>&1 & pids+=($!)

# Wait (bounded) until all four ports answer.
for port in $ours_http $ours_https $nginx_http $nginx_https; do
  for _ in $(seq 1 50); do
    (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break
    sleep 0.1
  done
done

rate() {  # url -> requests per second
  wrk -t$threads -c$connections -d"${duration}s" -H "Connection: keep-alive" "$1" |
    awk '/Requests\/sec/ { print $2 }'
}

if [ "$part" = all ] || [ "$part" = throughput ]; then
  printf '%-6s %14s %14s %8s\n' proto ours_req_s nginx_req_s ratio
  for proto in http https; do
    if [ $proto = http ]; then o=$ours_http; n=$nginx_http; else o=$ours_https; n=$nginx_https; fi
    ours=$(rate "$proto://127.0.0.1:$o/small.html")
    theirs=$(rate "$proto://127.0.0.1:$n/small.html")
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }')
    printf '%-6s %14s %14s %8s\n' $proto "$ours" "$theirs" "$ratio"
  done
fi

under_attack() {  # port kind [tls] -> "requests median_ms worst_ms"
  "$attack" "$1" "$2" ${3:-} "$attack_seconds" /small.html |
    awk '{ print $2, $4, $6 }'
}

if [ "$part" = all ] || [ "$part" = attack ]; then
  printf '%-6s %-9s %24s %24s %8s\n' proto attack "ours req/median/worst ms" \
    "nginx req/median/worst ms" worst_ratio
  for proto in http https; do
    tls=""
    if [ $proto = http ]; then o=$ours_http; n=$nginx_http; else o=$ours_https; n=$nginx_https; tls=tls; fi
    for kind in silent slowhead; do
      read -r oreq omed oworst < <(under_attack $o $kind $tls)
      read -r nreq nmed nworst < <(under_attack $n $kind $tls)
      ratio=$(awk -v a="$oworst" -v b="$nworst" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }')
      printf '%-6s %-9s %24s %24s %8s\n' $proto $kind "$oreq/$omed/$oworst" "$nreq/$nmed/$nworst" "$ratio"
    done
  done
fi
