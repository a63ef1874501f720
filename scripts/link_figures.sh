#!/usr/bin/env bash
# Login times at 0, 75, 150 and 300 ms one way and the frame rate of a battle client while its link
# stalls, measured with real clients and the real server over the test link proxy. Build first
# (the test command's build will do).
set -euo pipefail
build="${1:-build}"
ninja -C "$build" link_figures battle_e2e_client Skarn_Server >/dev/null
exec "$build/tests/link_figures"
