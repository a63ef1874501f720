// 120 bots in six full channels against the real server: the capacity limits hold, the operator's
// console answers, no relayed course is lost and the server's memory stays flat.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <vector>

#include "common/math/cmath.h"
#include "tests/load/process_memory.h"
#include "tests/support/server_process.h"
#include "tests/support/test_client.h"
#include "tools/bot/bot_options.h"
#include "tools/bot/bot_swarm.h"

namespace skarn::test {
namespace {

constexpr int kBots = protocol::kLobbyPositions;
constexpr int kDefaultSeconds = 15;
// Two places of each channel drop their connections now and then; the rest stay the whole run.
constexpr std::array<int, 2> kChurnPlaces{4, 14};
constexpr auto kSeatTimeout = std::chrono::seconds(60);
constexpr auto kFinishTimeout = std::chrono::seconds(60);
// The operator's list must come back within this, however busy the relay is.
constexpr auto kConsoleTimeout = std::chrono::seconds(5);
// Memory is flat when the last sample is within this of the first one taken after warming up.
constexpr uint64_t kFlatSlackKibibytes = 8 * 1024;

int LoadSeconds() {
    const char* text = std::getenv("SKARN_LOAD_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : kDefaultSeconds;
}

bool IsChurnPlace(int index) {
    return std::ranges::find(kChurnPlaces, index % protocol::kParticipants) != kChurnPlaces.end();
}

std::vector<bot::BotPlan> Plans() {
    bot::BotOptions options;
    options.count = kBots;
    options.seed = 20261222;
    std::vector<bot::BotPlan> plans = bot::PlanBots(options);
    for (size_t index = 0; index < plans.size(); ++index) {
        plans[index].churner = IsChurnPlace(static_cast<int>(index));
    }
    return plans;
}

// Connections 121 to 124 fill the spare slots without logging in; the 125th is closed at once, and
// a login in a spare slot is refused with "server full".
void CheckCapacity(uint16_t port) {
    std::vector<std::unique_ptr<TestClient>> spare;
    for (int index = 0; index < 4; ++index) {
        spare.push_back(std::make_unique<TestClient>(port));
    }
    for (auto& client : spare) {
        // A KeepAlive shows the connection has its slot.
        ASSERT_TRUE(client->Next(5s, true).has_value());
    }
    TestClient beyond(port);
    EXPECT_TRUE(beyond.WaitClosed(5s));
    EXPECT_EQ(beyond.KeepAlivesReceived(), 0);
    EXPECT_EQ(spare.front()->Login("one too many"), protocol::login_result::kServerFull);
    EXPECT_TRUE(spare.front()->WaitClosed(5s));
}

// Sends "/list" on the operator's console; the number of list lines that came back within the
// time-out, and how long the first one took.
std::pair<size_t, std::chrono::milliseconds> OperatorList(ServerProcess& server, size_t expectedLines) {
    const size_t from = server.LineCount();
    const auto start = std::chrono::steady_clock::now();
    server.SendConsoleLine("/list");
    const auto first = server.WaitForLine(":bot", kConsoleTimeout, from);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (!first) {
        return {0, took};
    }
    const std::regex listLine(R"(^\d+:[^\t]+(\t\d+:[^\t]+){0,2}$)");
    size_t lines = 0;
    const auto deadline = start + kConsoleTimeout;
    while (lines < expectedLines && std::chrono::steady_clock::now() < deadline) {
        const auto all = server.Lines();
        lines = static_cast<size_t>(
            std::count_if(all.begin() + static_cast<std::ptrdiff_t>(from), all.end(),
                          [&](const std::string& line) { return std::regex_match(line, listLine); }));
        std::this_thread::sleep_for(20ms);
    }
    return {lines, took};
}

// The bots that are not in their channel or see fewer participants there than the plans put in it.
std::string Unseated(const bot::BotSwarm& swarm) {
    std::map<int, int> perChannel;
    for (const auto& bot : swarm.Bots()) {
        ++perChannel[bot->Plan().channel];
    }
    std::string text;
    for (const auto& bot : swarm.Bots()) {
        const bot::BotStats& stats = bot->Stats();
        if (!bot->InChannel() || bot->PresentParticipants() < perChannel[bot->Plan().channel]) {
            text += "\n  " + bot->Plan().name +
                    (bot->InChannel() ? " in its channel sees " : " outside its channel, sees ") +
                    std::to_string(bot->PresentParticipants()) + "; logins " + std::to_string(stats.logins) +
                    ", refused " + std::to_string(stats.refusedLogins) + ", stalled " +
                    std::to_string(stats.stalledLogins) + ", lost connections " +
                    std::to_string(stats.lostConnections) + ", messages received " +
                    std::to_string(stats.messagesReceived);
        }
    }
    return text;
}

TEST(LoadTest, SixFullChannelsRelayEveryCourseWhileChurnedAndListed) {
    CMath::Init();
    ServerProcess server;
    const uint16_t port = server.Port();
    const auto serverProcess = ChildProcess("Skarn_Server");
    ASSERT_TRUE(serverProcess.has_value());

    bot::BotSwarm swarm("127.0.0.1", port, Plans());
    swarm.Start();
    if (!swarm.WaitSeated(kSeatTimeout)) {
        swarm.Stop();
        FAIL() << "not every bot is in its full channel:" << Unseated(swarm);
    }
    CheckCapacity(port);

    const int seconds = LoadSeconds();
    swarm.SetPlaying(true);
    swarm.SetChurning(true);
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint64_t> memory;
    size_t listLines = 0;
    std::chrono::milliseconds listTook{0};
    for (int second = 1; second <= seconds; ++second) {
        std::this_thread::sleep_until(start + std::chrono::seconds(second));
        memory.push_back(ResidentKibibytes(*serverProcess));
        if (second == seconds / 2) {
            // Churners may be away: at least the stable bots' lines, three to a line.
            const size_t stable = kBots - kChurnPlaces.size() * protocol::kChannels;
            std::tie(listLines, listTook) = OperatorList(server, stable / 3);
            EXPECT_GE(listLines, stable / 3) << "the operator's /list did not answer in time";
        }
    }
    const double playedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint64_t messagesSent = swarm.MessagesSent();
    ASSERT_TRUE(swarm.Finish(kFinishTimeout)) << "not every bot saw every end marker";
    swarm.Stop();

    // Every course of a stable sender reaches every stable participant of its channel, itself included.
    std::map<int, std::vector<const bot::Bot*>> stableByChannel;
    uint64_t churnDrops = 0;
    for (const auto& bot : swarm.Bots()) {
        const bot::BotStats& stats = bot->Stats();
        if (bot->Plan().churner) {
            churnDrops += stats.churnDrops;
            continue;
        }
        EXPECT_EQ(stats.lostConnections, 0u) << bot->Plan().name;
        EXPECT_EQ(stats.logins, 1u) << bot->Plan().name;
        stableByChannel[bot->Plan().channel].push_back(bot.get());
    }
    uint64_t coursesSent = 0;
    uint64_t copiesExpected = 0;
    uint64_t copiesReceived = 0;
    for (const auto& [channel, bots] : stableByChannel) {
        for (const bot::Bot* sender : bots) {
            coursesSent += sender->Stats().coursesSent;
            for (const bot::Bot* receiver : bots) {
                const uint64_t got = receiver->Stats().coursesReceivedFrom[sender->Participant()];
                copiesExpected += sender->Stats().coursesSent;
                copiesReceived += got;
                EXPECT_EQ(got, sender->Stats().coursesSent)
                    << sender->Plan().name << " to " << receiver->Plan().name << " in CH" << channel + 1;
            }
        }
    }
    const uint64_t lost = copiesExpected - std::min(copiesExpected, copiesReceived);
    const uint64_t warm = memory[std::min<size_t>(memory.size() - 1, memory.size() / 4)];
    const uint64_t peak = *std::max_element(memory.begin(), memory.end());
    std::printf(
        "load: %d bots for %.1f s, %.0f messages/s (%.1f per bot), %llu courses from stable bots, "
        "%llu of %llu relayed copies received, %llu lost; %llu churn drops; /list: %zu lines, first after "
        "%lld ms; server RSS %llu KiB after warm-up, %llu KiB at the end, %llu KiB peak\n",
        kBots, playedSeconds, messagesSent / playedSeconds, messagesSent / playedSeconds / kBots,
        static_cast<unsigned long long>(coursesSent), static_cast<unsigned long long>(copiesReceived),
        static_cast<unsigned long long>(copiesExpected), static_cast<unsigned long long>(lost),
        static_cast<unsigned long long>(churnDrops), listLines, static_cast<long long>(listTook.count()),
        static_cast<unsigned long long>(warm), static_cast<unsigned long long>(memory.back()),
        static_cast<unsigned long long>(peak));
    EXPECT_EQ(lost, 0u);
    EXPECT_GT(coursesSent, 0u);
    EXPECT_GT(churnDrops, 0u);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // A sanitizer's quarantine and shadow memory grow on their own; only a plain build shows the server's.
    EXPECT_LE(memory.back(), warm + kFlatSlackKibibytes) << "the server's memory grew under steady load";
#endif
}

}  // namespace
}  // namespace skarn::test
