#!/usr/bin/env bash
# The sanitizer soak: the real client in a channel full of bots, for a long battle, under ASan + UBSan
# (build-asan) and under TSan (build-tsan). Both run at once; each writes soak/<kind>.log.
# Usage: scripts/soak.sh [address|thread|both] [minutes, default 15]
# Exits non-zero if either run lost its client or server early or a sanitizer reported anything.
set -euo pipefail
cd "$(dirname "$0")/.."
which="${1:-both}"
minutes="${2:-15}"
case "$which" in
    address | thread) kinds=("$which") ;;
    both) kinds=(address thread) ;;
    *)
        echo "soak.sh: the first argument is address, thread or both, not '$which'" >&2
        exit 2
        ;;
esac

# The suppressions of the sanitizer test script, for libraries not built with the sanitizer.
suppressions() {
    sed -n "/cat >\"\$folder\/$1.supp\" <<'EOF'/,/^EOF/p" scripts/sanitize.sh | sed '1d;$d'
}

mkdir -p soak
pids=()
for kind in "${kinds[@]}"; do
    case "$kind" in
        address) folder=build-asan ;;
        thread) folder=build-tsan ;;
    esac
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARN_SANITIZE="$kind" \
        -DSKARN_BENCH=OFF >/dev/null
    cmake --build "$folder" --target battle_soak
    suppressions tsan >"$folder/tsan.supp"
    suppressions lsan >"$folder/lsan.supp"
    here="$(pwd)/$folder"
    (
        export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1"
        export TSAN_OPTIONS="suppressions=$here/tsan.supp:halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0"
        export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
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
