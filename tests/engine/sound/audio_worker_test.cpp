/*
 * Checks who owns the objects handed to an audio worker and which commands still reach them. The
 * tests start a worker with recording functions, give it objects that count their own destruction,
 * and compare the counts after commands have run or the worker has stopped. The recording vectors
 * are read only after Start, WaitUntilIdle or Stop has returned.
 */
#include "engine/sound/audio_worker.h"

#include <gtest/gtest.h>

#include <vector>

namespace skarn::engine {

namespace {

constexpr int kRelease = 1;
constexpr int kTouch = 2;
constexpr int kEnd = 9;

// Adds to a counter owned by the test, which must outlive the object.
class CountedObject : public CListBase {
public:
    explicit CountedObject(int& destroyed) : destroyed_(destroyed) {}
    ~CountedObject() override { ++destroyed_; }

private:
    int& destroyed_;
};

// Event 1 marks the opening function and 2 the closing one, so their order shows in one vector.
// The vectors are captured by reference and must outlive the worker's run.
AudioWorker::Behaviour Recording(std::vector<CListBase*>& touched, std::vector<int>& events) {
    return {
        [&events] { events.push_back(1); },
        [&touched](const CommandRecord& record) {
            if (record.opcode == kRelease) {
                record.target->Release();
            } else if (record.opcode == kTouch) {
                touched.push_back(record.target);
            }
        },
        [&events] { events.push_back(2); },
    };
}

TEST(AudioWorkerTest, ReleasesWhatIsLeftInItsListWhenItEnds) {
    int destroyed = 0;
    std::vector<CListBase*> touched;
    std::vector<int> events;
    AudioWorker worker(kEnd);
    worker.Start(Recording(touched, events));
    // The opening function has already run by the time Start returns.
    EXPECT_EQ(events, std::vector<int>{1});
    auto* kept = new CountedObject(destroyed);
    // This second reference belongs to the test, so the release by the worker leaves the object
    // alive.
    kept->AddRef();
    for (CListBase* object :
         {static_cast<CListBase*>(new CountedObject(destroyed)),
          static_cast<CListBase*>(new CountedObject(destroyed)), static_cast<CListBase*>(kept)}) {
        worker.Adopt(object);
    }
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(events, (std::vector<int>{1, 2}));
    EXPECT_EQ(destroyed, 2);
    // A member still referenced elsewhere survives, detached.
    EXPECT_EQ(kept->GetList(), nullptr);
    EXPECT_EQ(kept->Release(), 0);
    EXPECT_EQ(destroyed, 3);
}

TEST(AudioWorkerTest, SkipsCommandsForObjectsNoLongerInItsList) {
    int destroyed = 0;
    std::vector<CListBase*> touched;
    std::vector<int> events;
    AudioWorker worker(kEnd);
    worker.Start(Recording(touched, events));
    auto* first = new CountedObject(destroyed);
    auto* second = new CountedObject(destroyed);
    worker.Adopt(first);
    worker.Adopt(second);
    worker.Post(CommandRecord::WithInt(kTouch, first, 0));
    // Releasing the last reference destroys `first`, so the next command carries a pointer that
    // must not be followed. It is skipped, as is the one with a null target, while `second` is
    // still reached.
    worker.Post(CommandRecord::WithInt(kRelease, first, 0));
    worker.Post(CommandRecord::WithInt(kTouch, first, 0));
    worker.Post(CommandRecord::WithInt(kTouch, second, 0));
    worker.Post(CommandRecord::WithInt(kTouch, nullptr, 0));
    worker.WaitUntilIdle();
    // `first` is gone by now; only its address is compared.
    EXPECT_EQ(touched, (std::vector<CListBase*>{first, second}));
    EXPECT_EQ(destroyed, 1);
    worker.Stop();
    EXPECT_EQ(destroyed, 2);
    // Posts after the end are dropped.
    EXPECT_FALSE(worker.Post(CommandRecord::WithInt(kTouch, second, 0)));
}

}  // namespace

}  // namespace skarn::engine
