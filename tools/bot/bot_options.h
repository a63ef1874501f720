#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/bot/bot.h"

namespace skarn::bot {

// The command line of skarn-bot.
struct BotOptions {
    std::string host = "127.0.0.1";
    uint16_t port = protocol::kServerPort;
    int count = 1;
    // Channel 0..5, or -1: twenty bots to each channel in turn from CH1.
    int channel = -1;
    // Team 0..3, or -1: five bots to each team in turn.
    int team = -1;
    int durationSeconds = 0;  // 0: until interrupted
    uint32_t seed = 1;
    int messagesPerSecond = 10;
    std::string namePrefix = "bot";
    bool coursesOnly = false;
    bool help = false;
};

std::optional<BotOptions> ParseBotOptions(int argc, char** argv, std::string& error);
std::string BotUsage(const char* program);

// One plan per bot: names, channels, teams, builds, weapon pairs and seeds drawn from the options.
std::vector<BotPlan> PlanBots(const BotOptions& options);

}  // namespace skarn::bot
