/*
 * Runs a set of bots on one background thread and lets other threads steer and watch them. Callers
 * set atomic flags, which the loop passes to the bots on its next round. About every 50 ms the
 * loop adds up the bots' own counters and publishes the sums that the waiting methods poll, so the
 * figures trail the bots slightly. Stop must have joined the thread before another thread touches
 * a bot.
 */
#include "tools/bot/bot_swarm.h"

#include <poll.h>

#include <map>

#include "common/time/millisecond_clock.h"

namespace skarn::bot {
namespace {

constexpr int kPollMilliseconds = 2;
constexpr uint32_t kFiguresEveryMilliseconds = 50;
constexpr uint32_t kConnectSpreadMilliseconds = 1000;

}  // namespace

BotSwarm::BotSwarm(std::string host, uint16_t port, std::vector<BotPlan> plans) {
    std::map<int, int> perChannel;
    for (const BotPlan& plan : plans) {
        // The counts must be complete before the next loop, which moves the plans away. Channels
        // 1, 1 and 2 give expectations of 2, 2 and 1, at the same indexes as the bots.
        ++perChannel[plan.channel];
    }
    for (BotPlan& plan : plans) {
        expectedPresent_.push_back(perChannel[plan.channel]);
        bots_.push_back(std::make_unique<Bot>(std::move(plan), host, port));
    }
}

BotSwarm::~BotSwarm() {
    Stop();
}

void BotSwarm::Start() {
    // Cleared before the thread exists; after an earlier Stop the loop would otherwise end at
    // once.
    stop_ = false;
    thread_ = std::thread([this] { Loop(); });
}

void BotSwarm::SetPlaying(bool playing) {
    playing_.store(playing, std::memory_order_release);
}

void BotSwarm::SetChurning(bool churning) {
    churning_.store(churning, std::memory_order_release);
}

bool BotSwarm::WaitFor(const std::atomic<int>& counter, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The counter is tested before the clock, so a zero timeout still gets one check.
    while (counter.load(std::memory_order_acquire) < static_cast<int>(bots_.size())) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kFiguresEveryMilliseconds));
    }
    return true;
}

bool BotSwarm::WaitSeated(std::chrono::milliseconds timeout) {
    return WaitFor(seated_, timeout);
}

bool BotSwarm::Finish(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    SetPlaying(false);
    SetChurning(false);
    if (!WaitSeated(timeout)) {
        return false;
    }
    finishing_.store(true, std::memory_order_release);
    // Both waits share one deadline: if seating takes 1200 ms of 5000, 3800 ms remain for the end
    // markers.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return WaitFor(finished_, std::max(left, std::chrono::milliseconds(0)));
}

void BotSwarm::Stop() {
    stop_ = true;
    // The loop thread uses the bots without a lock, so it must be gone before they are shut. The
    // destructor calls Stop again, so Shut has to tolerate a second call.
    if (thread_.joinable()) {
        thread_.join();
    }
    for (auto& bot : bots_) {
        bot->Shut();
    }
}

void BotSwarm::TakeLatencies(std::vector<uint32_t>& into) {
    std::lock_guard lock(latencyLock_);
    into.insert(into.end(), latencies_.begin(), latencies_.end());
    latencies_.clear();
}

void BotSwarm::UpdateFigures() {
    uint64_t sent = 0;
    uint64_t courses = 0;
    uint64_t received = 0;
    int inChannel = 0;
    int seated = 0;
    int finished = 0;
    std::vector<uint32_t> samples;
    for (size_t index = 0; index < bots_.size(); ++index) {
        Bot& bot = *bots_[index];
        const BotStats& stats = bot.Stats();
        sent += stats.messagesSent;
        courses += stats.coursesSent;
        for (const uint64_t from : stats.coursesReceivedFrom) {
            received += from;
        }
        if (bot.InChannel()) {
            ++inChannel;
            seated += bot.PresentParticipants() >= expectedPresent_[index] ? 1 : 0;
            finished += finishing_.load(std::memory_order_acquire) && bot.SawEndFromAll() ? 1 : 0;
        }
        bot.TakeLatencies(samples);
    }
    messagesSent_.store(sent, std::memory_order_relaxed);
    coursesSent_.store(courses, std::memory_order_relaxed);
    coursesReceived_.store(received, std::memory_order_relaxed);
    inChannel_.store(inChannel, std::memory_order_relaxed);
    // The release pairs with the acquire in WaitFor: whoever sees this count also sees the totals
    // stored above.
    seated_.store(seated, std::memory_order_release);
    finished_.store(finished, std::memory_order_release);
    std::lock_guard lock(latencyLock_);
    latencies_.insert(latencies_.end(), samples.begin(), samples.end());
}

void BotSwarm::Loop() {
    const uint32_t start = MillisecondClock();
    // With 4 bots the connects fall at 0, 250, 500 and 750 ms.
    for (size_t index = 0; index < bots_.size(); ++index) {
        // Spread the first connections so that the listen queue keeps up.
        bots_[index]->ScheduleConnect(
            start + static_cast<uint32_t>(index * kConnectSpreadMilliseconds / bots_.size()));
    }
    std::vector<pollfd> watched;
    std::vector<Bot*> owners;
    uint32_t figuresAt = start;
    while (!stop_.load(std::memory_order_acquire)) {
        watched.clear();
        owners.clear();
        for (auto& bot : bots_) {
            if (bot->Descriptor() >= 0) {
                watched.push_back({bot->Descriptor(), POLLIN, 0});
                owners.push_back(bot.get());
            }
        }
        // The timeout also paces the ticks; with no open connection the call just sleeps.
        poll(watched.data(), watched.size(), kPollMilliseconds);
        const uint32_t now = MillisecondClock();
        for (size_t index = 0; index < watched.size(); ++index) {
            // Errors and hang-ups are reported here too, though only POLLIN was requested, so the
            // bot gets to notice a broken connection.
            if (watched[index].revents != 0) {
                owners[index]->OnReadable(now);
            }
        }
        const BotControl control{playing_.load(std::memory_order_acquire),
                                 churning_.load(std::memory_order_acquire),
                                 finishing_.load(std::memory_order_acquire)};
        for (auto& bot : bots_) {
            bot->Tick(now, control);
        }
        if (now - figuresAt >= kFiguresEveryMilliseconds) {
            figuresAt = now;
            UpdateFigures();
        }
    }
    // Counts what happened since the last refresh, so the figures are final once Stop returns.
    UpdateFigures();
}

}  // namespace skarn::bot
