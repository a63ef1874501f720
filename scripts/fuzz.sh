#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each one over its saved regression
# inputs (fuzz/regressions/NAME) and then:
#   scripts/fuzz.sh [seconds]   fuzzes for that many seconds each from a random seed (default 10)
#   scripts/fuzz.sh --runs N    fuzzes N inputs each from a fixed seed, the same inputs every time
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--runs" ]; then
    count="${2:-}"
    budget=(-seed=1 "-runs=$count")
    what="$count inputs"
    # A fresh corpus each time, so that the run depends on nothing but the seed and the saved inputs.
    corpora="$PWD/build-fuzz/fixed-corpus"
    rm -rf "$corpora"
else
    count="${1:-10}"
    budget=("-max_total_time=$count")
    what="${count}s"
    corpora="$PWD/build-fuzz/corpus"
fi
if ! [[ "$count" =~ ^[0-9]+$ ]]; then
    echo "fuzz.sh: expected a whole number, not '$count'; usage: fuzz.sh [seconds] | --runs N" >&2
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
    corpus="$corpora/$name"
    regressions="$PWD/fuzz/regressions/$name"
    mkdir -p "$corpus"
    inputs=("$corpus")
    [ -d "$regressions" ] && inputs+=("$regressions")
    echo "== $name for $what"
    if ! "$target" "${budget[@]}" -print_final_stats=1 -artifact_prefix="$PWD/build-fuzz/$name-" \
        "${inputs[@]}" 2>"build-fuzz/$name.log"; then
        echo "$name failed; see build-fuzz/$name.log" >&2
        tail -n 40 "build-fuzz/$name.log" >&2
        status=1
    else
        grep -E '^(stat::number_of_executed_units|Done)' "build-fuzz/$name.log" || true
    fi
done
exit "$status"
