#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/bot/bot.h"

namespace skarn::bot {

// Many bots on one thread: one poll over all their connections, one tick for each every few
// milliseconds. The controls and the live figures may be used from any thread; the bots themselves
// only once the swarm has stopped.
class BotSwarm {
public:
    BotSwarm(std::string host, uint16_t port, std::vector<BotPlan> plans);
    ~BotSwarm();
    BotSwarm(const BotSwarm&) = delete;
    BotSwarm& operator=(const BotSwarm&) = delete;

    // Every bot connects (spread over the first half second) and goes into its channel.
    void Start();
    void SetPlaying(bool playing);
    void SetChurning(bool churning);
    // True once every bot is in its channel and sees at least as many participants there as the plans
    // put in it.
    bool WaitSeated(std::chrono::milliseconds timeout);
    // Stops the orders and the churn, waits until every bot is back in its channel, and has every bot
    // send the end marker; true when every bot saw the marker of every participant it sees before
    // the time-out. Each sender's marker follows all its orders, so the counts are final then.
    bool Finish(std::chrono::milliseconds timeout);
    // Ends the thread and closes every connection.
    void Stop();

    // Live figures.
    uint64_t MessagesSent() const { return messagesSent_.load(std::memory_order_relaxed); }
    uint64_t CoursesSent() const { return coursesSent_.load(std::memory_order_relaxed); }
    uint64_t CoursesReceived() const { return coursesReceived_.load(std::memory_order_relaxed); }
    int BotsInChannel() const { return inChannel_.load(std::memory_order_relaxed); }
    // Moves the latency samples gathered so far into `into` (microseconds).
    void TakeLatencies(std::vector<uint32_t>& into);

    // After Stop.
    const std::vector<std::unique_ptr<Bot>>& Bots() const { return bots_; }

private:
    void Loop();
    void UpdateFigures();
    bool WaitFor(const std::atomic<int>& counter, std::chrono::milliseconds timeout) const;

    std::vector<std::unique_ptr<Bot>> bots_;
    std::vector<int> expectedPresent_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> playing_{false};
    std::atomic<bool> churning_{false};
    std::atomic<bool> finishing_{false};

    std::atomic<uint64_t> messagesSent_{0};
    std::atomic<uint64_t> coursesSent_{0};
    std::atomic<uint64_t> coursesReceived_{0};
    std::atomic<int> inChannel_{0};
    std::atomic<int> seated_{0};
    std::atomic<int> finished_{0};
    std::mutex latencyLock_;
    std::vector<uint32_t> latencies_;
};

}  // namespace skarn::bot
