#!/usr/bin/env bash
# Builds the benchmarks in build-bench (release) and runs them: the framer's throughput against a
# plain copy, the relay's latency and CPU time against the floor relay, and the client's battle frame
# and idle title and lobby against a bare window on the offscreen driver, and a full battle's replay
# load and seek against reading its bytes and running its frames alone, printed as ratios.
# Usage: scripts/bench.sh [idle seconds] [load seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
idle="${1:-20}"
load="${2:-30}"
for value in "$idle" "$load"; do
    if ! [[ "$value" =~ ^[0-9]+$ ]]; then
        echo "bench.sh: seconds must be whole numbers, not '$value'" >&2
        exit 2
    fi
done
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKARN_BENCH=ON >/dev/null
cmake --build build-bench --target framer_bench server_relay_bench battle_frame_bench idle_scene_bench \
    replay_bench
echo "== framer throughput"
build-bench/bench/framer_bench --benchmark_min_time=1
echo "== relay latency and CPU time"
build-bench/bench/server_relay_bench "$idle" "$load"
echo "== battle frame (present and glFinish every frame)"
(cd build-bench/bench && ./battle_frame_bench)
echo "== title and lobby left alone"
(cd build-bench/bench && ./idle_scene_bench)
echo "== replay of a full ten-minute battle"
(cd build-bench/bench && ./replay_bench)
