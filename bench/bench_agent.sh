# Sourced by the benches that run a daemon of their own in a run tree TREE (bin/vltagent,
# conf/tarsel.conf written by the bench).

# `bench_user TREE` gives the user "bench" of TREE a fresh random password through the agent's
# own `vltagent -s` (stored hashed, and a running agent takes it at once), so no bench leaves a
# password in the clear behind. Sets bench_password and exports BENCH_AUTH (Basic
# credentials), which reaches the bench's clients through their environment, never through a
# command line.
bench_user() {
  local tree=$1
  bench_password=$(openssl rand -hex 16)
  printf '%s\n%s\n' "$bench_password" "$bench_password" |
    (cd "$tree/bin" && ./vltagent -s bench >/dev/null 2>&1)
  BENCH_AUTH=$(printf 'bench:%s' "$bench_password" | base64 -w0)
  export BENCH_AUTH
}

# `bench_start_agent TREE BUILD` starts the agent of TREE in the background over a fresh
# simulated root of BUILD's simulator (its default adapters), its output appended to
# TREE/log/stdout.log; sets agent_pid (the agent's own pid: the subshell execs it). The
# caller waits for it to answer, as its protocol wants.
bench_start_agent() {
  local tree=$1 build=$2
  "$build/sim/qvtsim" init --root "$tree/sim-root" >/dev/null
  export QVT_ROOT="$tree/sim-root" QVT_PLATFORM="$build/sim/libqvtsim.so"
  (cd "$tree/bin" && exec ./vltagent -c ../conf/tarsel.conf >>"$tree/log/stdout.log" 2>&1 </dev/null) &
  agent_pid=$!
}
