/*
 * Runs a WorkerThread through start, stop and a second start, using a loop that counts its passes
 * until it is asked to quit.
 */
#include "common/thread/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(WorkerThread, RunsUntilStoppedAndCanStartAgain) {
    skarn::WorkerThread worker;
    std::atomic<int> passes{0};
    const auto body = [&](const skarn::WorkerThread& self) {
        while (!self.QuitRequested()) {
            ++passes;
            std::this_thread::yield();
        }
    };
    ASSERT_TRUE(worker.Start(body));
    EXPECT_FALSE(worker.Start(body));
    // Waiting for one pass makes sure the body has really run before Stop is called.
    while (passes.load() == 0) {
        std::this_thread::yield();
    }
    worker.Stop();
    EXPECT_FALSE(worker.Running());
    const int after = passes.load();
    EXPECT_EQ(passes.load(), after);
    ASSERT_TRUE(worker.Start(body));
    // Destruction stops and joins the second run.
}

}  // namespace
