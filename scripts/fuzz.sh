#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for N seconds (default 10).
# Usage: scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
    echo "fuzz.sh: seconds must be a whole number, not '$seconds'" >&2
    exit 2
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARN_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz --target fuzz_targets
status=0
for target in build-fuzz/fuzz-bin/*; do
    [ -x "$target" ] || continue
    name="$(basename "$target")"
    # Absolute: the scene targets change into their program folder.
    corpus="$PWD/build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    echo "== $name for ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" 2>"build-fuzz/$name.log"; then
        echo "$name failed; see build-fuzz/$name.log" >&2
        tail -n 40 "build-fuzz/$name.log" >&2
        status=1
    else
        grep -E '^(stat::number_of_executed_units|Done)' "build-fuzz/$name.log" || true
    fi
done
exit "$status"
