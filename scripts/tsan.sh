#!/usr/bin/env bash
# Builds the daemon, the libraries, the simulator and the test programs that
# run threads with ThreadSanitizer (build-tsan) and runs those tests: the
# transport, the HTTP server's slots, the diagnostics queue, event delivery,
# the simulator's store, the racing pairs of both libraries and the daemon
# end to end. A data race or a lock order problem fails the test that met it.
#
#   bash scripts/tsan.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVT_TSAN=ON >/dev/null
cmake --build build-tsan -j"$jobs"
# The daemon and the tools the tests start are built the same way, so a race
# in them is reported on their standard error, which the harness checks.
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp" \
  CTEST_OUTPUT_ON_FAILURE=1 ctest --test-dir build-tsan -L threads -j"$jobs" --timeout 600
