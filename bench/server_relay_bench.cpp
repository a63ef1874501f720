// Relay latency from a Course sent to its relayed copy, at idle and under the full load of 120 bots,
// for the real server and for the floor relay (loopback TCP with the least work), run on the same
// machine in the same run and printed as ratios; and the server's CPU time per relayed message. The two
// relays take turns in several rounds and each one's samples are pooled, so that a burst of other work
// on the machine falls on both rather than on one.
// Usage: server_relay_bench [idle seconds] [load seconds] (each split over the rounds)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/server_floor_relay.h"
#include "common/math/cmath.h"
#include "tests/load/process_memory.h"
#include "tests/support/server_process.h"
#include "tools/bot/bot_options.h"
#include "tools/bot/bot_swarm.h"

namespace {

using namespace skarn;
using namespace std::chrono_literals;

constexpr int kIdleBots = 2;
constexpr int kLoadBots = protocol::kLobbyPositions;
constexpr auto kSeatTimeout = 60s;
// Lets the last relayed copies arrive before the figures are read.
constexpr auto kDrain = 500ms;
constexpr int kRounds = 4;

struct RunFigures {
    std::vector<uint32_t> latencies;  // microseconds
    uint64_t coursesSent = 0;
    uint64_t copiesReceived = 0;
    uint64_t relayCpuMicroseconds = 0;
    bool seated = true;
};

double Percentile(std::vector<uint32_t>& samples, double share) {
    if (samples.empty()) {
        return 0;
    }
    const size_t at =
        std::min(samples.size() - 1, static_cast<size_t>(share * static_cast<double>(samples.size())));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
    return samples[at];
}

// Bots that only move, ten courses a second each, in channels of twenty from CH1; adds what they
// measured to the figures.
void Run(uint16_t port, pid_t relay, int bots, int seconds, uint32_t seed, RunFigures& figures) {
    bot::BotOptions options;
    options.count = bots;
    options.seed = seed;
    options.coursesOnly = true;
    bot::BotSwarm swarm("127.0.0.1", port, bot::PlanBots(options));
    swarm.Start();
    if (!swarm.WaitSeated(kSeatTimeout)) {
        std::fprintf(stderr, "server_relay_bench: %d of %d bots in their channels on port %u\n",
                     swarm.BotsInChannel(), bots, port);
        figures.seated = false;
        return;
    }
    std::vector<uint32_t> warmUp;
    swarm.TakeLatencies(warmUp);
    const uint64_t cpuBefore = test::CpuMicroseconds(relay);
    const uint64_t sentBefore = swarm.CoursesSent();
    const uint64_t receivedBefore = swarm.CoursesReceived();
    swarm.SetPlaying(true);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    swarm.SetPlaying(false);
    std::this_thread::sleep_for(kDrain);
    figures.relayCpuMicroseconds += test::CpuMicroseconds(relay) - cpuBefore;
    figures.coursesSent += swarm.CoursesSent() - sentBefore;
    figures.copiesReceived += swarm.CoursesReceived() - receivedBefore;
    swarm.TakeLatencies(figures.latencies);
    swarm.Stop();
    // Let the connections end before the next round logs in.
    std::this_thread::sleep_for(1s);
}

// Rounds of the floor relay and the server in turn.
std::pair<RunFigures, RunFigures> Compare(const bench::FloorRelay& floor, uint16_t port, pid_t server,
                                          int bots, int seconds) {
    RunFigures floorFigures;
    RunFigures serverFigures;
    const int perRound = std::max(1, seconds / kRounds);
    for (int round = 0; round < kRounds; ++round) {
        const auto seed = static_cast<uint32_t>(round + 1);
        Run(floor.port, floor.process, bots, perRound, seed, floorFigures);
        Run(port, server, bots, perRound, seed, serverFigures);
    }
    return {serverFigures, floorFigures};
}

double Ratio(double value, double floor) {
    return floor > 0 ? value / floor : 0;
}

void PrintLatency(const char* title, RunFigures& server, RunFigures& floor) {
    const double serverP50 = Percentile(server.latencies, 0.50);
    const double serverP99 = Percentile(server.latencies, 0.99);
    const double floorP50 = Percentile(floor.latencies, 0.50);
    const double floorP99 = Percentile(floor.latencies, 0.99);
    std::printf("%s\n", title);
    std::printf("  server: p50 %8.0f us  p99 %8.0f us  (%zu samples, %llu courses, %llu relayed copies)\n",
                serverP50, serverP99, server.latencies.size(),
                static_cast<unsigned long long>(server.coursesSent),
                static_cast<unsigned long long>(server.copiesReceived));
    std::printf("  floor:  p50 %8.0f us  p99 %8.0f us  (%zu samples)\n", floorP50, floorP99,
                floor.latencies.size());
    std::printf("  ratio to the floor: p50 %.2f  p99 %.2f\n", Ratio(serverP50, floorP50),
                Ratio(serverP99, floorP99));
}

double PerCopy(const RunFigures& figures) {
    return figures.copiesReceived > 0 ? static_cast<double>(figures.relayCpuMicroseconds) /
                                            static_cast<double>(figures.copiesReceived)
                                      : 0;
}

int Seconds(int argc, char** argv, int index, int fallback) {
    const int value = argc > index ? std::atoi(argv[index]) : 0;
    return value > 0 ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int idleSeconds = Seconds(argc, argv, 1, 10);
    const int loadSeconds = Seconds(argc, argv, 2, 10);
    // The floor relay is forked before any thread starts.
    bench::FloorRelay floor = bench::StartFloorRelay();
    if (floor.port == 0) {
        std::fprintf(stderr, "server_relay_bench: the floor relay did not start\n");
        return 1;
    }
    CMath::Init();
    test::ServerProcess server;
    const uint16_t port = server.Port();
    const auto serverProcess = test::ChildProcess("Skarn_Server");
    if (!serverProcess) {
        std::fprintf(stderr, "server_relay_bench: the server process was not found\n");
        return 1;
    }

    auto [idleServer, idleFloor] = Compare(floor, port, *serverProcess, kIdleBots, idleSeconds);
    auto [loadServer, loadFloor] = Compare(floor, port, *serverProcess, kLoadBots, loadSeconds);
    bench::StopFloorRelay(floor);

    if (!idleFloor.seated || !idleServer.seated || !loadFloor.seated || !loadServer.seated) {
        std::fprintf(stderr, "server_relay_bench: not every bot got into its channel\n");
        return 1;
    }
    std::printf(
        "Relay of Course messages, 10 per second per bot, over loopback on %u cores, %d rounds each\n",
        std::thread::hardware_concurrency(), kRounds);
    PrintLatency("idle (2 bots in one channel):", idleServer, idleFloor);
    PrintLatency("full load (120 bots in six channels of 20):", loadServer, loadFloor);
    std::printf(
        "server CPU per relayed copy under load: %.2f us (floor %.2f us, ratio %.2f); per course received: "
        "%.1f us\n",
        PerCopy(loadServer), PerCopy(loadFloor), Ratio(PerCopy(loadServer), PerCopy(loadFloor)),
        loadServer.coursesSent > 0 ? static_cast<double>(loadServer.relayCpuMicroseconds) /
                                         static_cast<double>(loadServer.coursesSent)
                                   : 0);
    return 0;
}
