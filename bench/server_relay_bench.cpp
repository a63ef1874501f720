// Relay latency from a Course sent to its relayed copy, at idle and under the full load of 120 bots,
// for the real server, for the real server with its HTTP endpoint scraped (/metrics and /status) once a
// second, and for the floor relay (loopback TCP with the least work), run on the same machine in the
// same run and printed as ratios to the floor; and the servers' CPU time per relayed message. The
// relays take turns in several rounds and each one's samples are pooled, so that a burst of other work
// on the machine falls on all rather than on one.
// Usage: server_relay_bench [idle seconds] [load seconds] (each split over the rounds)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/server_floor_relay.h"
#include "common/math/cmath.h"
#include "tests/load/process_memory.h"
#include "tests/support/http_exchange.h"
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

struct Relay {
    const char* name;
    uint16_t port;
    pid_t process;
};

// Rounds of every relay in turn; the figures in the relays' order.
std::vector<RunFigures> Compare(const std::vector<Relay>& relays, int bots, int seconds) {
    std::vector<RunFigures> figures(relays.size());
    const int perRound = std::max(1, seconds / kRounds);
    for (int round = 0; round < kRounds; ++round) {
        const auto seed = static_cast<uint32_t>(round + 1);
        // The floor first, then the others in an order that turns each round, so that none always
        // follows the same one.
        for (size_t step = 0; step < relays.size(); ++step) {
            const size_t relay = step == 0 ? 0 : 1 + (step - 1 + round) % (relays.size() - 1);
            Run(relays[relay].port, relays[relay].process, bots, perRound, seed, figures[relay]);
        }
    }
    return figures;
}

// Fetches /metrics and /status once a second, as a monitoring system would, until stopped.
class Scraper {
public:
    explicit Scraper(uint16_t httpPort)
        : thread_([this, httpPort] {
              while (!stop_.load()) {
                  for (const char* path : {"/metrics", "/status"}) {
                      const auto reply = test::HttpExchange(httpPort, test::HttpGet(path));
                      (reply && reply->status == 200 ? scrapes_ : failures_).fetch_add(1);
                  }
                  std::this_thread::sleep_for(1s);
              }
          }) {}
    ~Scraper() {
        stop_ = true;
        thread_.join();
    }
    int Scrapes() const { return scrapes_.load(); }
    int Failures() const { return failures_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> scrapes_{0};
    std::atomic<int> failures_{0};
    std::thread thread_;
};

uint16_t HttpPortOf(test::ServerProcess& server) {
    const auto line = server.WaitForLine("HTTP start  PORT:");
    if (!line) {
        return 0;
    }
    const std::string text = server.Lines()[*line];
    return static_cast<uint16_t>(std::atoi(text.c_str() + text.rfind(':') + 1));
}

double Ratio(double value, double floor) {
    return floor > 0 ? value / floor : 0;
}

void PrintLatency(const char* title, const std::vector<Relay>& relays, std::vector<RunFigures>& figures) {
    std::printf("%s\n", title);
    const double floorP50 = Percentile(figures[0].latencies, 0.50);
    const double floorP99 = Percentile(figures[0].latencies, 0.99);
    for (size_t relay = 0; relay < relays.size(); ++relay) {
        RunFigures& run = figures[relay];
        const double p50 = Percentile(run.latencies, 0.50);
        const double p99 = Percentile(run.latencies, 0.99);
        std::printf(
            "  %-18s p50 %8.0f us  p99 %8.0f us  ratio to the floor: p50 %.2f  p99 %.2f  (%zu samples, "
            "%llu courses, %llu relayed copies)\n",
            relays[relay].name, p50, p99, Ratio(p50, floorP50), Ratio(p99, floorP99), run.latencies.size(),
            static_cast<unsigned long long>(run.coursesSent),
            static_cast<unsigned long long>(run.copiesReceived));
    }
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
    test::ServerProcess::Options scrapedOptions;
    scrapedOptions.arguments.insert(scrapedOptions.arguments.end(), {"--http", "0"});
    test::ServerProcess scrapedServer(scrapedOptions);
    const uint16_t httpPort = HttpPortOf(scrapedServer);
    if (httpPort == 0) {
        std::fprintf(stderr, "server_relay_bench: the HTTP endpoint did not start\n");
        return 1;
    }
    const std::vector<Relay> relays{{"floor", floor.port, floor.process},
                                    {"server", server.Port(), server.Pid()},
                                    {"server + HTTP", scrapedServer.Port(), scrapedServer.Pid()}};
    std::vector<RunFigures> idle;
    std::vector<RunFigures> load;
    int scrapes = 0;
    int scrapeFailures = 0;
    {
        Scraper scraper(httpPort);
        idle = Compare(relays, kIdleBots, idleSeconds);
        load = Compare(relays, kLoadBots, loadSeconds);
        scrapes = scraper.Scrapes();
        scrapeFailures = scraper.Failures();
    }
    bench::StopFloorRelay(floor);

    for (const std::vector<RunFigures>* runs : {&idle, &load}) {
        if (!std::all_of(runs->begin(), runs->end(),
                         [](const RunFigures& figures) { return figures.seated; })) {
            std::fprintf(stderr, "server_relay_bench: not every bot got into its channel\n");
            return 1;
        }
    }
    std::printf(
        "Relay of Course messages, 10 per second per bot, over loopback on %u cores, %d rounds each\n",
        std::thread::hardware_concurrency(), kRounds);
    PrintLatency("idle (2 bots in one channel):", relays, idle);
    PrintLatency("full load (120 bots in six channels of 20):", relays, load);
    for (size_t relay = 1; relay < relays.size(); ++relay) {
        std::printf(
            "%s CPU per relayed copy under load: %.2f us (floor %.2f us, ratio %.2f); per course "
            "received: %.1f us\n",
            relays[relay].name, PerCopy(load[relay]), PerCopy(load[0]),
            Ratio(PerCopy(load[relay]), PerCopy(load[0])),
            load[relay].coursesSent > 0 ? static_cast<double>(load[relay].relayCpuMicroseconds) /
                                              static_cast<double>(load[relay].coursesSent)
                                        : 0);
    }
    std::printf("HTTP scrapes answered: %d, failed: %d\n", scrapes, scrapeFailures);
    return 0;
}
