# Sourced by the benches that drive a daemon: `bench_user TREE` gives the user "bench" of the
# agent tree TREE a fresh random password through the agent's own `vltagent -s` (stored
# hashed, and a running agent takes it at once), so no bench leaves a password in the clear
# behind. Sets bench_password and exports BENCH_AUTH (Basic credentials), which reaches the
# bench's clients through their environment, never through a command line.
bench_user() {
  local tree=$1
  bench_password=$(openssl rand -hex 16)
  printf '%s\n%s\n' "$bench_password" "$bench_password" |
    (cd "$tree/bin" && ./vltagent -s bench >/dev/null 2>&1)
  BENCH_AUTH=$(printf 'bench:%s' "$bench_password" | base64 -w0)
  export BENCH_AUTH
}
