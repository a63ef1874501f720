/*
 * Exercises the command queue between posting threads and the one thread that runs the commands. A
 * recording worker takes commands until it meets the end opcode, while the tests post from one or
 * several threads and then compare the order in which the arguments arrived. They also cover a
 * full ring, a closed ring, and the limits of what a record can carry.
 */
#include "engine/sound/command_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace skarn::engine {

namespace {

constexpr int kEnd = -1;

// Runs the ring's commands on a thread of its own and records their opcodes and arguments.
class RecordingWorker {
public:
    explicit RecordingWorker(CommandRing& ring) : ring_(ring) {}
    // Destroying a joinable std::thread would end the program. The join returns only once the end
    // command has run, so a test that starts the worker must post one. The ring is declared before
    // the worker and therefore outlives the thread.
    ~RecordingWorker() { Join(); }

    void Start() {
        thread_ = std::thread([this] {
            bool ending = false;
            while (!ending) {
                ring_.RunNext([&](const CommandRecord& record) {
                    // The end command stops the loop after this call and leaves no entry in the
                    // record.
                    ending = record.opcode == kEnd;
                    if (!ending) {
                        ran_.push_back(record.Int());
                    }
                });
            }
        });
    }
    void Join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // The vector has no lock of its own; read it only after WaitUntilIdle or Join, when the thread
    // is no longer adding to it.
    const std::vector<int>& Ran() const { return ran_; }

private:
    CommandRing& ring_;
    std::thread thread_;
    std::vector<int> ran_;
};

std::vector<int> Sequence(int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(i);
    }
    return values;
}

TEST(CommandRingTest, RunsInPostingOrderAcrossTheWrap) {
    CCriticalSection lock;
    CommandRing ring(lock);
    ring.Open();
    RecordingWorker worker(ring);
    // A full ring before the worker starts, then enough to wrap several times while it runs.
    for (int i = 0; i < CommandRing::kSlotCount; ++i) {
        // Nothing takes commands yet, so filling every slot must succeed without waiting.
        ASSERT_TRUE(ring.Post(CommandRecord::WithInt(0, nullptr, i)));
    }
    worker.Start();
    for (int i = CommandRing::kSlotCount; i < 300; ++i) {
        ASSERT_TRUE(ring.Post(CommandRecord::WithInt(0, nullptr, i)));
    }
    ring.WaitUntilIdle();
    EXPECT_EQ(worker.Ran(), Sequence(300));
    // Lets the join in the worker's destructor return.
    ring.Post(CommandRecord::WithInt(kEnd, nullptr, 0));
}

TEST(CommandRingTest, KeepsEachPostersOrderWithSeveralPosters) {
    CCriticalSection lock;
    CommandRing ring(lock);
    ring.Open();
    RecordingWorker worker(ring);
    worker.Start();
    constexpr int kPerPoster = 500;
    std::vector<std::thread> posters;
    for (int poster = 0; poster < 3; ++poster) {
        posters.emplace_back([&, poster] {
            for (int i = 0; i < kPerPoster; ++i) {
                // Each poster has its own block of 500 values, so value / 500 tells who posted it:
                // 1203 is number 203 of poster 2.
                ring.Post(CommandRecord::WithInt(0, nullptr, poster * kPerPoster + i));
            }
        });
    }
    for (std::thread& poster : posters) {
        poster.join();
    }
    // The posters are joined first; otherwise the ring could be idle for a moment between two
    // posts.
    ring.WaitUntilIdle();
    ring.Post(CommandRecord::WithInt(kEnd, nullptr, 0));
    worker.Join();
    ASSERT_EQ(worker.Ran().size(), 3u * kPerPoster);
    std::vector<int> next = {0, kPerPoster, 2 * kPerPoster};
    for (int value : worker.Ran()) {
        // Blocks may interleave freely, but within one block the values must rise by one. Taking
        // the next expectation from the value seen keeps one gap from failing all that follow.
        int& expected = next[value / kPerPoster];
        EXPECT_EQ(value, expected);
        expected = value + 1;
    }
}

TEST(CommandRingTest, ClosedRingDropsPostsAndFreesAWaitingPoster) {
    CCriticalSection lock;
    CommandRing ring(lock);
    // A ring that has not been opened behaves as a closed one.
    EXPECT_FALSE(ring.Post(CommandRecord::WithInt(0, nullptr, 1)));
    ring.Open();
    for (int i = 0; i < CommandRing::kSlotCount; ++i) {
        ASSERT_TRUE(ring.Post(CommandRecord::WithInt(0, nullptr, i)));
    }
    std::atomic<int> overflowResult = -1;
    std::thread overflowPoster(
        [&] { overflowResult = ring.Post(CommandRecord::WithInt(0, nullptr, 64)) ? 1 : 0; });
    // No worker frees a slot, so only closing can end the extra post. The result is false whether
    // the poster was already waiting or arrives after the close.
    ring.Close();
    overflowPoster.join();
    EXPECT_EQ(overflowResult, 0);
    // Must return although the posted commands were never run.
    ring.WaitUntilIdle();
}

TEST(CommandRingTest, RecordArguments) {
    EXPECT_EQ(CommandRecord::WithPath(0, nullptr, "snd/bomb.wav").Path(), "snd/bomb.wav");
    EXPECT_EQ(CommandRecord::WithPath(0, nullptr, std::string(255, 'a')).Path(), std::string(255, 'a'));
    // A path that does not fit is not cut to another path.
    EXPECT_EQ(CommandRecord::WithPath(0, nullptr, std::string(256, 'a')).Path(), "");
    // The explicit length keeps the zero byte inside the string. Stored as a C string it would
    // read back as "bgm/a", a different path, so it is refused like one that is too long.
    EXPECT_EQ(CommandRecord::WithPath(0, nullptr, std::string("bgm/a\0b", 7)).Path(), "");
    EXPECT_EQ(CommandRecord::WithInt(3, nullptr, -7).Int(), -7);
    EXPECT_FLOAT_EQ(CommandRecord::WithFloat(7, nullptr, 60.5f).Float(), 60.5f);
    EXPECT_EQ(CommandRecord::WithFloat(7, nullptr, 1.0f).opcode, 7);
}

}  // namespace

}  // namespace skarn::engine
