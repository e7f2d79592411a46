#!/usr/bin/env bash
# Builds the shell against a loopback test workbench and runs every test:
# unit tests, then the real executable on a private X display and bus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

build=build/test
cmake -S . -B "$build" -DWORKBENCH_URL=http://127.0.0.1:47810/app -DWARNINGS_AS_ERRORS=ON \
  -DHALVEX_TEST_HOOKS=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
