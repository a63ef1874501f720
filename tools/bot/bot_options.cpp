/*
 * Turns the command line into BotOptions, and those into one BotPlan per bot. ParseBotOptions
 * handles the flags that stand alone first, then pairs each other option with the argument after
 * it and checks the value; the first bad one ends the parse with no result and a message in error.
 * PlanBots draws its random values from a single generator seeded by the options, so equal options
 * give equal plans.
 */
#include "tools/bot/bot_options.h"

#include <cstdio>
#include <random>
#include <string_view>

namespace skarn::bot {
namespace {

// Indices end at 123, so the three digits PlanBots appends to a name are enough.
constexpr int kMaxBots = 124;
constexpr int kMaxRate = 1000;
// The atk, def and spd of a plan add up to this.
constexpr int kBuildPoints = 100;

// A whole number within [low, high], or nothing.
std::optional<long> Number(std::string_view text, long low, long high) {
    // Only digits pass, so signs and spaces are refused. Ten digits are enough for UINT32_MAX, the
    // largest limit used here, and cannot overflow a 64-bit long in stol.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const long value = std::stol(std::string(text));
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

bool ParseServer(std::string_view text, BotOptions& options) {
    // Without a colon rfind gives npos, substr then takes the whole text as the host, and the port
    // keeps its default.
    const size_t colon = text.rfind(':');
    options.host = std::string(text.substr(0, colon));
    if (colon == std::string_view::npos) {
        return !options.host.empty();
    }
    const auto port = Number(text.substr(colon + 1), 1, 65535);
    if (!port || options.host.empty()) {
        return false;
    }
    options.port = static_cast<uint16_t>(*port);
    return true;
}

// "A".."D" or "1".."4".
std::optional<int> ParseTeam(std::string_view text) {
    if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'D') {
        return text[0] - 'A';
    }
    if (text.size() == 1 && text[0] >= 'a' && text[0] <= 'd') {
        return text[0] - 'a';
    }
    // Numbers count from one, so "4" gives 3, the same as "D".
    if (const auto number = Number(text, 1, protocol::kTeams)) {
        return static_cast<int>(*number) - 1;
    }
    return std::nullopt;
}

}  // namespace

std::string BotUsage(const char* program) {
    return std::string("Usage: ") + program +
           " [--server HOST[:PORT]] [--count N] [--channel 1..6] [--team A..D] [--duration SECONDS]\n"
           "       [--seed N] [--rate MESSAGES_PER_SECOND] [--name PREFIX] [--courses-only]\n"
           "Headless players for a Skarn server. Without --channel, twenty bots go to each channel in\n"
           "turn; without --team, five to each team. A free channel is created with four teams and\n"
           "fortresses. --duration 0 (the default) plays until interrupted.\n";
}

std::optional<BotOptions> ParseBotOptions(int argc, char** argv, std::string& error) {
    BotOptions options;
    for (int index = 1; index < argc; ++index) {
        const std::string_view option = argv[index];
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        if (option == "--courses-only") {
            options.coursesOnly = true;
            continue;
        }
        // Every option from here on needs a value, so an unknown word at the very end is reported
        // here as well.
        if (index + 1 >= argc) {
            error = "unknown option or missing value: " + std::string(option);
            return std::nullopt;
        }
        const std::string_view value = argv[++index];
        bool good = true;
        if (option == "--server") {
            good = ParseServer(value, options);
        } else if (option == "--count") {
            const auto count = Number(value, 1, kMaxBots);
            good = count.has_value();
            // The fallback only gives the conversion something to work on; good is already false
            // then, and the check after the chain rejects the option.
            options.count = static_cast<int>(count.value_or(1));
        } else if (option == "--channel") {
            const auto channel = Number(value, 1, protocol::kChannels);
            good = channel.has_value();
            // One-based on the command line, zero-based inside: 6 becomes 5. The -1 that means
            // "each channel in turn" can only come from the default.
            options.channel = static_cast<int>(channel.value_or(1)) - 1;
        } else if (option == "--team") {
            const auto team = ParseTeam(value);
            good = team.has_value();
            options.team = team.value_or(0);
        } else if (option == "--duration") {
            const auto seconds = Number(value, 0, 86400);
            good = seconds.has_value();
            options.durationSeconds = static_cast<int>(seconds.value_or(0));
        } else if (option == "--seed") {
            const auto seed = Number(value, 0, UINT32_MAX);
            good = seed.has_value();
            options.seed = static_cast<uint32_t>(seed.value_or(0));
        } else if (option == "--rate") {
            const auto rate = Number(value, 1, kMaxRate);
            good = rate.has_value();
            options.messagesPerSecond = static_cast<int>(rate.value_or(1));
        } else if (option == "--name") {
            // Room for the three-digit number in an 18-byte name.
            good = !value.empty() && value.size() <= protocol::kMaxNameBytes - 3;
            options.namePrefix = std::string(value);
        } else {
            error = "unknown option: " + std::string(option);
            return std::nullopt;
        }
        if (!good) {
            error = "bad value for " + std::string(option) + ": " + std::string(value);
            return std::nullopt;
        }
    }
    return options;
}

std::vector<BotPlan> PlanBots(const BotOptions& options) {
    // Each bot takes its draws in a fixed order: seed, atk, def, weapon1, weapon2. Adding,
    // removing or moving a draw changes the plans that a given seed produces.
    std::mt19937 random(options.seed);
    // Pairs of different real weapons, supply devices included.
    constexpr int kRealWeapons = 6;
    std::vector<BotPlan> plans;
    for (int index = 0; index < options.count; ++index) {
        BotPlan plan;
        char name[protocol::kNameField];
        std::snprintf(name, sizeof(name), "%s%03d", options.namePrefix.c_str(), index);
        plan.name = name;
        // The place within a channel. With twenty places and five to a team, index 27 gets channel
        // 1, place 7 and team 1.
        const int place = index % protocol::kParticipants;
        plan.channel =
            options.channel >= 0 ? options.channel : (index / protocol::kParticipants) % protocol::kChannels;
        plan.team = options.team >= 0 ? options.team : place / protocol::kPlacesPerTeam;
        plan.seed = static_cast<uint32_t>(random());
        plan.messagesPerSecond = options.messagesPerSecond;
        plan.coursesOnly = options.coursesOnly;
        // atk is 0 to 50, def is at most what atk leaves, and spd takes the rest. An atk of 40
        // allows a def of 0 to 60; a def of 25 then gives a spd of 35.
        plan.atk = static_cast<int>(random() % (kBuildPoints / 2 + 1));
        plan.def = static_cast<int>(random() % (kBuildPoints - plan.atk + 1));
        plan.spd = kBuildPoints - plan.atk - plan.def;
        plan.weapon1 = static_cast<int>(random() % kRealWeapons);
        // The step of 1 to 5, taken modulo 6, cannot lead back to weapon1: weapon1 = 4 and a
        // remainder of 3 give (4 + 1 + 3) % 6 = 2.
        plan.weapon2 = static_cast<int>((plan.weapon1 + 1 + random() % (kRealWeapons - 1)) % kRealWeapons);
        plans.push_back(plan);
    }
    return plans;
}

}  // namespace skarn::bot
