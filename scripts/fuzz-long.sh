#!/usr/bin/env bash
# Runs the libFuzzer targets for minutes each, by hand (CI runs each for a few
# seconds), and prints a table of executions and coverage per target.
#
#   bash scripts/fuzz-long.sh [SECONDS_PER_TARGET] [AT_ONCE] [TARGET...]
#
# Defaults: 300 seconds per target, 2 targets at a time, every target. Builds
# build-fuzz first (clang). Each target reads its seed corpus and adds to its
# corpus in the build tree, so a later run goes on from there. Logs and any
# crash inputs go to build-fuzz/fuzz-long/; the exit status is 1 when a
# target found a crash, a leak or a time-out, or failed otherwise (a target
# that runs with -detect_leaks=0 reports its leaks only as it ends).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
at_once=${2:-2}
shift $(($# < 2 ? $# : 2))
build=$PWD/build-fuzz
out=$build/fuzz-long

CC=clang CXX=clang++ cmake -S . -B $build -DCMAKE_BUILD_TYPE=Debug -DQVT_FUZZ=ON >/dev/null
cmake --build $build -j"${JOBS:-3}" >/dev/null

if (($#)); then
  targets=("$@")
else
  mapfile -t targets < <(ctest --test-dir $build -N -L fuzz | sed -n 's/^ *Test *#[0-9]*: //p')
fi
rm -rf "$out"
mkdir -p "$out"

# Runs one target; its log is $out/NAME.log, its exit status $out/NAME.status.
run() {
  local name=$1 line program corpus seeds options status=0
  line=$(cat "$build/fuzz_targets/$name.txt")
  IFS='|' read -r _ program corpus seeds options <<<"$line"
  # shellcheck disable=SC2086  # options and seeds are lists of words
  "$program" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 $options \
    -artifact_prefix="$out/$name-" "$corpus" $seeds >"$out/$name.log" 2>&1 || status=$?
  echo "$status" >"$out/$name.status"
}

echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $at_once at a time"
for name in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= at_once)); do
    wait -n || true
  done
  run "$name" &
done
wait

failed=0
printf '\n%-28s %12s %9s %10s %10s %8s  %s\n' target executions exec/s coverage features corpus result
for name in "${targets[@]}"; do
  log=$out/$name.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  done_line=$(grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$done_line")
  result=ok
  if compgen -G "$out/$name-*" >/dev/null; then
    result="FOUND: $(cd "$out" && ls "$name"-* | tr '\n' ' ')"
    failed=1
  elif grep -q 'ERROR: LeakSanitizer' "$log"; then
    # A target that looks for leaks only at its end leaves no input behind.
    result="LEAK at the end, see $log"
    failed=1
  elif [[ $(cat "$out/$name.status") != 0 ]]; then
    result="FAILED (status $(cat "$out/$name.status")), see $log"
    failed=1
  fi
  printf '%-28s %12s %9s %10s %10s %8s  %s\n' "$name" "${runs:-?}" \
    "$((${runs:-0} / seconds))" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result"
done
exit $failed
