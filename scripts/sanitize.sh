#!/usr/bin/env bash
# Builds the sanitizer trees and runs the integration, end-to-end and load tests in them:
# build-asan (-DSKARN_SANITIZE=address: ASan + UBSan) and build-tsan (-DSKARN_SANITIZE=thread).
# Usage: scripts/sanitize.sh [address|thread|both] [ctest label regex]
# Any sanitizer report fails the test that produced it; the script exits non-zero if any test failed.
set -euo pipefail
cd "$(dirname "$0")/.."
which="${1:-both}"
labels="${2:-server_tests|client_tests|e2e|load}"
source scripts/sanitizer_common.sh
sanitizer_kinds sanitize.sh "$which"

# Runs the tests of the labels in a sanitizer tree; a failure sets status.
status=0
run_tests() {
    local folder="$1" pattern="$2"
    echo "== $folder: tests labelled '$pattern'"
    if ! (cd "$folder" && ctest -L "$pattern" --output-on-failure --timeout 900 -j "$jobs"); then
        status=1
    fi
}

jobs="$(($(nproc) > 4 ? 4 : $(nproc)))"
for kind in "${kinds[@]}"; do
    sanitizer_build "$kind"
    asan="abort_on_error=1:detect_stack_use_after_return=1"
    if [ "$kind" = address ]; then
        # Leaks are checked where all the code is ours. The client programs load Mesa and GLib, whose
        # allocations show up unnamed once their modules are unloaded, and the client tests never start
        # the music worker that owns the scenes' tracks; there only memory errors and UB count.
        server_labels="$(echo "$labels" | tr '|' '\n' | grep -E '^(server_tests|load)$' | paste -sd '|' || true)"
        client_labels="$(echo "$labels" | tr '|' '\n' | grep -vE '^(server_tests|load)$' | paste -sd '|' || true)"
        if [ -n "$server_labels" ]; then
            ASAN_OPTIONS="detect_leaks=1:$asan" run_tests "$folder" "$server_labels"
        fi
        if [ -n "$client_labels" ]; then
            ASAN_OPTIONS="detect_leaks=0:$asan" run_tests "$folder" "$client_labels"
        fi
    else
        run_tests "$folder" "$labels"
    fi
done
exit "$status"
