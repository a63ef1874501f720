#!/usr/bin/env bash
# Sets the machine up, builds everything, runs each fuzz target over a fixed set of inputs and then every test;
# exits with ctest's status (or the fuzz run's, when every test passed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
fuzz_status=0
bash scripts/fuzz.sh --runs "${SKARN_FUZZ_RUNS:-1500}" || fuzz_status=$?
cd build
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
exit "$fuzz_status"
