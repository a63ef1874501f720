#!/usr/bin/env bash
# Builds the load test in build and runs it for 60 seconds (or the seconds given): 120 bots in six
# full channels against the real server, with the capacity limits, churn, the operator's /list,
# the relay accounting and the server's memory checked.
# Usage: scripts/load.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "load.sh: seconds must be a whole number above 0, not '$seconds'" >&2
    exit 2
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target load_tests skarn-bot
status=0
SKARN_LOAD_SECONDS="$seconds" ctest --test-dir build -L load --output-on-failure --verbose >build/load.log 2>&1 ||
    status=$?
grep -E "load: " build/load.log | sed -E 's/^[0-9]+: //' || true
if [ "$status" -ne 0 ]; then
    tail -n 60 build/load.log >&2
fi
exit "$status"
