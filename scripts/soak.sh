#!/usr/bin/env bash
# The sanitizer soak: the real client in a channel full of bots, for a long battle, under ASan + UBSan
# (build-asan) and under TSan (build-tsan). Both run at once; each writes soak/<kind>.log.
# Usage: scripts/soak.sh [address|thread|both] [minutes, default 15]
# Exits non-zero if either run lost its client or server early or a sanitizer reported anything.
set -euo pipefail
cd "$(dirname "$0")/.."
which="${1:-both}"
minutes="${2:-15}"
source scripts/sanitizer_common.sh
sanitizer_kinds soak.sh "$which"

mkdir -p soak
pids=()
for kind in "${kinds[@]}"; do
    sanitizer_build "$kind" battle_soak
    (
        export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1"
        echo "== $kind soak of $minutes minutes, started $(date '+%F %T')"
        rc=0
        "$folder/tests/battle_soak" "$minutes" || rc=$?
        echo "== exit $rc, ended $(date '+%F %T')"
        exit "$rc"
    ) >"soak/$kind.log" 2>&1 &
    pids+=("$!")
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
for kind in "${kinds[@]}"; do
    if grep -qE 'ERROR: (Address|Leak|Thread)Sanitizer|WARNING: ThreadSanitizer|runtime error:' "soak/$kind.log"; then
        echo "soak.sh: $kind: a sanitizer reported (see soak/$kind.log)" >&2
        status=1
    fi
    tail -n 3 "soak/$kind.log"
done
exit "$status"
