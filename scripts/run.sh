#!/usr/bin/env bash
# Sets up, builds, and runs the agent against the adapter simulator with its
# default set of adapters. Builds what running needs (the daemon, the
# libraries, the simulator and the tools), no test program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target deliverables
if [ -x scripts/run-agent.sh ]; then
  exec scripts/run-agent.sh build "$@"
fi
echo "run: built; the agent daemon is not part of this build yet"
