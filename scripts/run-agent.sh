#!/usr/bin/env bash
# Lays out the agent's run tree under BUILD_DIR/agent-run and starts the
# agent daemon in it over HTTPS on a high port (AGENT_PORT, default 18443),
# backed by the adapter simulator when the build has one (its default
# topology, or the topology file QVTSIM_TOPOLOGY names when the simulated root
# is first laid out, e.g. sim/topology/lab.json).
#
# First start: makes a TLS key and certificate and a random password for the
# user "admin" (printed once). Every start: stops an agent still running from
# this tree, then installs the built program and library, rewrites
# conf/tarsel.conf, starts bin/vltagent as a daemon and prints a curl call
# that answers. Any step that fails is named on standard error.
#
# Usage: scripts/run-agent.sh BUILD_DIR
set -euo pipefail
# Whatever step fails, say which one.
trap 'echo "run-agent: failed (line $LINENO): $BASH_COMMAND" >&2' ERR

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
port=${AGENT_PORT:-18443}
root="$build/agent-run"
agent_bin="$build/agent/src/vltagent"
agent_lib=$(find -H "$build/agent/lib" -name libdqvtj.so -type f 2>/dev/null | head -1 || true)

if [ ! -x "$agent_bin" ]; then
  echo "run-agent: $agent_bin is not built" >&2
  exit 1
fi

umask 077
mkdir -p "$root"/{bin,lib,conf,htdocs,log,scripts,private}
chmod 0755 "$root" "$root"/{bin,lib,conf,htdocs,log,scripts}
chmod 0700 "$root/private"

# Stop an agent still running from this tree before its program is replaced:
# the one the pid file names, and any other whose program is this tree's
# (also one left without a pid file, or whose file was replaced under it).
pidfile="$root/log/vltagent.pid"
runs_from_tree() {
  local exe
  exe=$(readlink "/proc/$1/exe" 2>/dev/null) || return 1
  [ "$exe" = "$root/bin/vltagent" ] || [ "$exe" = "$root/bin/vltagent (deleted)" ]
}
running=()
if [ -s "$pidfile" ]; then
  old=$(cat "$pidfile")
  if [[ "$old" =~ ^[0-9]+$ ]] && runs_from_tree "$old"; then
    running+=("$old")
  fi
fi
# One find over /proc, not a readlink per process: on a busy host that
# took seconds. The tree's path is taken literally, not as a pattern.
exe_glob=$(printf '%s' "$root/bin/vltagent" | sed 's/[][*?\\]/\\&/g')
while IFS= read -r exe_link; do
  pid=${exe_link#/proc/}
  pid=${pid%/exe}
  if [[ "$pid" =~ ^[0-9]+$ ]] && [[ " ${running[*]} " != *" $pid "* ]]; then
    running+=("$pid")
  fi
done < <(find /proc -mindepth 2 -maxdepth 2 -name exe \
  \( -lname "$exe_glob" -o -lname "$exe_glob (deleted)" \) 2>/dev/null || true)
for pid in "${running[@]}"; do
  echo "run-agent: stopping the agent already running from this tree (pid $pid)"
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "run-agent: the agent running from this tree (pid $pid) did not stop;" \
      "stop it and start again" >&2
    exit 1
  fi
done
rm -f "$pidfile"

# A copy, not a link: the daemon finds its library in ../lib beside its own file.
install -m 0755 "$agent_bin" "$root/bin/vltagent"
if [ -n "$agent_lib" ] && [ -f "$agent_lib" ]; then
  install -m 0755 "$agent_lib" "$root/lib/libdqvtj.so"
else
  rm -f "$root/lib/libdqvtj.so"
  echo "run-agent: the agent library is not built yet; the agent runs without it"
fi

if [ ! -f "$root/conf/agent.key" ] || [ ! -f "$root/conf/agent.crt" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -days 825 -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -keyout "$root/conf/agent.key" -out "$root/conf/agent.crt" 2>/dev/null
  chmod 0600 "$root/conf/agent.key"
  chmod 0644 "$root/conf/agent.crt"
fi

if [ ! -f "$root/conf/mime.types" ]; then
  cat > "$root/conf/mime.types" <<'MIME'
text/html html htm
text/plain txt log
text/css css
application/javascript js
application/json json
application/xml xml
application/zip zip
application/java-archive jar
application/x-java-jnlp-file jnlp
image/gif gif
image/png png
image/jpeg jpg jpeg
MIME
fi

if [ ! -f "$root/conf/log4j.properties" ]; then
  cat > "$root/conf/log4j.properties" <<'PROPS'
log4j.rootLogger=INFO, AgentLog
log4j.appender.AgentLog=org.apache.log4j.RollingFileAppender
log4j.appender.AgentLog.File=log/vltagent.log
log4j.appender.AgentLog.MaxFileSize=5MB
log4j.appender.AgentLog.MaxBackupIndex=3
log4j.appender.AgentLog.layout=org.apache.log4j.PatternLayout
log4j.appender.AgentLog.layout.ConversionPattern=%d{ISO8601} %-5p [%c] %m%n

log4j.logger.EvtLogger=INFO, EventLog
log4j.additivity.EvtLogger=false
log4j.appender.EventLog=org.apache.log4j.RollingFileAppender
log4j.appender.EventLog.File=log/events.log
log4j.appender.EventLog.MaxFileSize=5MB
log4j.appender.EventLog.MaxBackupIndex=3
log4j.appender.EventLog.layout=org.apache.log4j.PatternLayout
log4j.appender.EventLog.layout.ConversionPattern=%d{ISO8601} %-5p %m%n

log4j.logger.SyslogEvtLogger=INFO, AppenderSyslog
log4j.additivity.SyslogEvtLogger=false
log4j.appender.AppenderSyslog=org.apache.log4j.net.SyslogAppender
log4j.appender.AppenderSyslog.SyslogHost=localhost
log4j.appender.AppenderSyslog.Facility=DAEMON
log4j.appender.AppenderSyslog.layout=org.apache.log4j.PatternLayout
log4j.appender.AppenderSyslog.layout.ConversionPattern=%m
PROPS
fi

if [ ! -f "$root/htdocs/index.html" ]; then
  cat > "$root/htdocs/index.html" <<'HTML'
<!DOCTYPE html>
<html>
<head><title>Nexilar</title></head>
<body>
<h1>Nexilar</h1>
<div  class="agentform">
<form method="post" action="/VLTWebStart">
<p>User name <input type="text" name="agentUser"></p>
<p>Password <input type="password" name="agentPasswd"></p>
<p><input type="submit" value="Launch"></p>
</form>
</div>
</body>
</html>
HTML
fi

# The configuration's first line sets the folder every relative path resolves from.
cat > "$root/conf/tarsel.conf" <<CONF
ServerRoot $root
Path htdocs
MimeTypes conf/mime.types
Default index.html
SecureServer yes
SecurePort $port
SSLKeyFile conf/agent.key
SSLCertificateFile conf/agent.crt
PidFile log/vltagent.pid
LogFile log/access.log
CONF

password=""
if [ ! -s "$root/conf/agent.passwd" ]; then
  password=$(openssl rand -base64 24 | tr -dc 'A-Za-z0-9' | cut -c1-16)
  set_output=$(printf '%s\n%s\n' "$password" "$password" | "$root/bin/vltagent" -s admin 2>&1) || true
  if [ ! -s "$root/conf/agent.passwd" ]; then
    echo "run-agent: could not set the password of the user admin:" >&2
    echo "$set_output" >&2
    exit 1
  fi
  chmod 0600 "$root/conf/agent.passwd"
  # Shown now, so that it is not lost when the start below fails.
  echo "run-agent: password of the user admin (shown this once): $password"
fi

# The simulator stands in for the adapters when the build has it.
sim_tool=$(find -H "$build/sim" -maxdepth 2 -name qvtsim -type f -perm -u+x 2>/dev/null | head -1 || true)
sim_lib=$(find -H "$build/sim" -maxdepth 2 -name libqvtsim.so 2>/dev/null | head -1 || true)
if [ -n "$sim_tool" ] && [ -n "$sim_lib" ]; then
  if [ ! -d "$root/sim-root" ]; then
    if [ -n "${QVTSIM_TOPOLOGY:-}" ]; then
      "$sim_tool" init --root "$root/sim-root" --topology "$QVTSIM_TOPOLOGY" >/dev/null
    else
      "$sim_tool" init --root "$root/sim-root" >/dev/null
    fi
  fi
  export QVT_ROOT="$root/sim-root"
  export QVT_PLATFORM="$sim_lib"
  # The journal keeps which commands came, not their bytes (set 1 to record
  # them); it rotates at its size limit either way.
  export QVTSIM_JOURNAL_PAYLOAD="${QVTSIM_JOURNAL_PAYLOAD:-0}"
  echo "run-agent: adapters from the simulator under $QVT_ROOT"
else
  echo "run-agent: no simulator in this build; the agent sees the host's adapters"
fi

if ! (cd "$root/bin" && ./vltagent -d -c ../conf/tarsel.conf >>"$root/log/stdout.log" 2>&1 </dev/null); then
  echo "run-agent: vltagent did not start; see $root/log/stdout.log" >&2
  exit 1
fi

url="https://localhost:$port/JSONRPCServiceApp/JSON-RPC"
ready=""
for _ in $(seq 100); do
  if curl -s -o /dev/null --cacert "$root/conf/agent.crt" "$url" 2>/dev/null; then
    ready=yes
    break
  fi
  sleep 0.1
done
if [ -z "$ready" ]; then
  echo "run-agent: the agent did not answer on port $port; see $root/log/stdout.log" >&2
  exit 1
fi
# The port may be answered by some other program while ours failed to start.
started=$(cat "$pidfile" 2>/dev/null || true)
if ! [[ "$started" =~ ^[0-9]+$ ]] || ! runs_from_tree "$started"; then
  echo "run-agent: port $port answers, but the agent started from this tree is not running;" \
    "see $root/log/stdout.log" >&2
  exit 1
fi

echo "run-agent: vltagent is running (pid $(cat "$pidfile" 2>/dev/null)), tree $root"
if [ -n "$password" ]; then
  auth="admin:$password"
else
  auth="admin"
  echo "run-agent: log in as admin with the password shown at the first start" \
    "(lost: $root/bin/vltagent -s admin sets a new one)"
fi
echo "Try:"
echo "  curl --cacert $root/conf/agent.crt -u '$auth' -H 'Content-Type: application/json' \\"
echo "    -d '{\"method\": \"system.describe\", \"params\": [], \"id\": 1}' $url"
