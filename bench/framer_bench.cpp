// Throughput of the stream framer in both directions, against copying the same blocks (the floor of
// any framer that looks at every byte once).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "common/protocol/messages.h"
#include "common/protocol/stream_framer.h"

namespace {

using namespace skarn::protocol;

// A battle's traffic: mostly courses, with effects, attacks, counts and a chat line now and then.
Bytes BattleTraffic(Direction direction, size_t bytes) {
    Bytes stream;
    // Only the size ends the loop, and whole messages are appended, so the stream stops on a
    // message boundary and may run slightly past the requested bytes.
    for (uint16_t step = 0; stream.size() < bytes; ++step) {
        AppendTo(stream, Course{static_cast<uint8_t>(step % 20), static_cast<uint8_t>(step % 60), step, step,
                                step, 100, 200, 5});
        // Eight steps give eight courses, two effects and one pair of messages that depends on the
        // direction.
        if (step % 4 == 0) {
            AppendTo(stream, Effect{effect::kBeam, 1, 2, 3, 4});
        }
        if (step % 8 == 0) {
            if (direction == Direction::kToServer) {
                AppendTo(stream, Attack{weapon::kBeam, 1, 2, 3});
                AppendTo(stream, Chat{kChatToEverybody, "good game, well played"});
            } else {
                AppendTo(stream, UnitCount{1, 2, 14000});
                AppendTo(stream, ChatLine{3, kChatToEverybody, "bot003", "good game, well played"});
            }
        }
    }
    return stream;
}

void Frame(benchmark::State& state, Direction direction) {
    // Built once, ahead of the timed loop, so making the traffic is not measured.
    const Bytes stream = BattleTraffic(direction, 1 << 20);
    const size_t block = ReceiveSize(direction);
    size_t messages = 0;
    for (auto _ : state) {
        // A new framer for each pass, so that every pass starts at the head of the stream with
        // nothing carried over.
        StreamFramer framer(direction);
        for (size_t at = 0; at < stream.size(); at += block) {
            // The last block may be short: 10000 bytes in blocks of 4096 are fed as 4096, 4096 and
            // 1808.
            framer.Feed(ByteSpan(stream).subspan(at, std::min(block, stream.size() - at)),
                        [&](const FramedMessage& message) { messages += message.bytes.size() > 0 ? 1 : 0; });
        }
        benchmark::DoNotOptimize(messages);
    }
    // messages has added up over all iterations, so the bytes are multiplied by the iteration
    // count to match, and kIsRate divides the total by the measured time.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["messages/s"] =
        benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
}

void BM_FramerToServer(benchmark::State& state) {
    Frame(state, Direction::kToServer);
}
void BM_FramerToClient(benchmark::State& state) {
    Frame(state, Direction::kToClient);
}

void BM_CopyBlocks(benchmark::State& state) {
    const Bytes stream = BattleTraffic(Direction::kToClient, 1 << 20);
    // One block, overwritten by each copy, so the floor does not pay for a destination as large as
    // the stream.
    std::vector<uint8_t> into(kClientReceiveSize);
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += into.size()) {
            std::memcpy(into.data(), stream.data() + at, std::min(into.size(), stream.size() - at));
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

// Benchmarks run in the order of registration by default, which puts the floor first in the
// report.
BENCHMARK(BM_CopyBlocks);
BENCHMARK(BM_FramerToServer);
BENCHMARK(BM_FramerToClient);

}  // namespace

BENCHMARK_MAIN();
