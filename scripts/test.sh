#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test; exits with ctest's status.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
cd build
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
