/*
 * Command-line front end that runs a swarm of bots against one server and prints a progress line
 * about once a second. It ends after the requested number of seconds or on an interrupt or
 * terminate signal, then stops the swarm and prints the totals. Bad options exit with 2, a help
 * request with 0.
 */
#include <csignal>
#include <cstdio>

#include "common/math/cmath.h"
#include "common/time/millisecond_clock.h"
#include "tools/bot/bot_options.h"
#include "tools/bot/bot_swarm.h"

namespace {

// A signal handler may safely do little more than set a flag of this type; the main loop polls it.
volatile std::sig_atomic_t quitRequested = 0;

void RequestQuit(int) {
    quitRequested = 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace skarn::bot;
    std::string error;
    const auto options = ParseBotOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n%s", argv[0], error.c_str(), BotUsage(argv[0]).c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(BotUsage(argv[0]).c_str(), stdout);
        return 0;
    }
    std::signal(SIGINT, RequestQuit);
    std::signal(SIGTERM, RequestQuit);
    skarn::CMath::Init();

    BotSwarm swarm(options->host, options->port, PlanBots(*options));
    swarm.Start();
    swarm.SetPlaying(true);
    std::printf("%d bots for %s:%u\n", options->count, options->host.c_str(), options->port);
    uint64_t lastSent = 0;
    // A duration of 0 runs until a signal arrives.
    for (int second = 1;
         quitRequested == 0 && (options->durationSeconds == 0 || second <= options->durationSeconds);
         ++second) {
        skarn::SleepMilliseconds(1000);
        const uint64_t sent = swarm.MessagesSent();
        std::printf("%4ds  in channels %3d  messages/s %6llu  courses sent %8llu  relayed copies %9llu\n",
                    second, swarm.BotsInChannel(), static_cast<unsigned long long>(sent - lastSent),
                    static_cast<unsigned long long>(swarm.CoursesSent()),
                    static_cast<unsigned long long>(swarm.CoursesReceived()));
        std::fflush(stdout);
        // Turns the running total into a rate: 1200 and then 1500 sent prints 300.
        lastSent = sent;
    }
    // Has to precede the loop below, which reads the bots directly.
    swarm.Stop();
    uint64_t lost = 0;
    for (const auto& bot : swarm.Bots()) {
        lost += bot->Stats().lostConnections;
    }
    std::printf(
        "done: %llu messages sent, %llu courses, %llu relayed copies received; connections lost %llu\n",
        static_cast<unsigned long long>(swarm.MessagesSent()),
        static_cast<unsigned long long>(swarm.CoursesSent()),
        static_cast<unsigned long long>(swarm.CoursesReceived()), static_cast<unsigned long long>(lost));
    return 0;
}
