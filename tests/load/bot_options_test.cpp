// skarn-bot's command line and the plans it makes: what players and the load test rely on.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tools/bot/bot_options.h"

namespace skarn::bot {
namespace {

// Builds an argument list as main would get it, with the program name in front. The words are
// taken by value because argv needs writable characters, and the name is inserted before any
// pointer is taken, since a later insertion could move the strings and leave the pointers
// dangling.
std::optional<BotOptions> Parse(std::vector<std::string> words, std::string& error) {
    words.insert(words.begin(), "skarn-bot");
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    return ParseBotOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(BotOptionsTest, ValuesAreReadAndBadOnesRefused) {
    struct Case {
        std::vector<std::string> words;
        bool good;
    };
    // The refused rows go just past a limit or leave something out: port 0, an empty host, a seed
    // without its value, an unknown option. Accepted are a server without a port, a lower-case
    // team letter and 4294967295, the largest 32-bit seed.
    const std::vector<Case> cases = {
        {{"--server", "example.org:2450", "--count", "19", "--channel", "6", "--team", "d"}, true},
        {{"--server", "10.0.0.1"}, true},
        {{"--duration", "0", "--seed", "4294967295", "--rate", "1", "--courses-only"}, true},
        {{"--server", "host:0"}, false},
        {{"--server", ":24500"}, false},
        {{"--count", "0"}, false},
        {{"--count", "125"}, false},
        {{"--channel", "7"}, false},
        {{"--team", "E"}, false},
        {{"--rate", "-1"}, false},
        {{"--name", "a-name-far-too-long"}, false},
        {{"--seed"}, false},
        {{"--colour", "red"}, false},
    };
    for (const Case& test : cases) {
        std::string error;
        const auto options = Parse(test.words, error);
        EXPECT_EQ(options.has_value(), test.good) << test.words.front() << ": " << error;
        // A refusal must come with a message, and a success must leave the string empty.
        EXPECT_EQ(error.empty(), test.good) << test.words.front();
    }
    std::string error;
    const auto options = Parse({"--server", "example.org:2450", "--channel", "6", "--team", "d"}, error);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->host, "example.org");
    EXPECT_EQ(options->port, 2450);
    // Channels are typed from 1 and kept from 0, so 6 becomes 5; team letters count from a as 0,
    // so d becomes 3.
    EXPECT_EQ(options->channel, 5);
    EXPECT_EQ(options->team, 3);
}

TEST(BotOptionsTest, PlansFillEachChannelFiveToATeamWithFairBuildsAndTwoWeapons) {
    BotOptions options;
    options.count = 120;
    const std::vector<BotPlan> plans = PlanBots(options);
    ASSERT_EQ(plans.size(), 120u);
    std::map<std::pair<int, int>, int> perTeam;
    for (const BotPlan& plan : plans) {
        ++perTeam[{plan.channel, plan.team}];
        EXPECT_EQ(plan.atk + plan.def + plan.spd, 100) << plan.name;
        EXPECT_NE(plan.weapon1, plan.weapon2) << plan.name;
        EXPECT_LE(plan.name.size(), static_cast<size_t>(protocol::kMaxNameBytes));
    }
    // Six channels of four teams make 24 places, and 120 bots spread evenly put five in each.
    EXPECT_EQ(perTeam.size(), 24u);
    for (const auto& [place, count] : perTeam) {
        EXPECT_EQ(count, 5) << "CH" << place.first + 1 << " team " << place.second;
    }
    // A chosen channel and team override the spreading, so all three bots land together. These
    // values are already zero-based.
    options.count = 3;
    options.channel = 2;
    options.team = 1;
    for (const BotPlan& plan : PlanBots(options)) {
        EXPECT_EQ(plan.channel, 2);
        EXPECT_EQ(plan.team, 1);
    }
}

}  // namespace
}  // namespace skarn::bot
