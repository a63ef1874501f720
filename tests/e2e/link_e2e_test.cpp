// Real clients against the real server over test links: one player's link is slow, jittery, stalls
// or dies, and the game behaves as it does on a real internet link. After each case the slow
// player's numbers match the others', and no client's frame loop ever waited for the network.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "client/scenes/channel_dialogs.h"
#include "client/scenes/lobby_dialog.h"
#include "client/scenes/title_dialog.h"
#include "common/text/encoding.h"
#include "common/text/text_table.h"
#include "tests/e2e/battle_steps.h"
#include "tests/e2e/lobby_client_process.h"
#include "tests/support/link_proxy.h"
#include "tests/support/server_process.h"

namespace {

using namespace std::chrono_literals;
using skarn::test::LinkProxy;
using skarn::test::LobbyClientProcess;
using skarn::test::Numbers;
using skarn::test::ServerProcess;
using skarn::test::WaitFor;

constexpr char kBattleDriver[] = SKARN_BUILD_DIR "/tests/battle_e2e_client";
constexpr int kAlpha = 0;
constexpr int kBravo = 10;
namespace channel_dialogs = skarn::client::channel_dialogs;
namespace lobby = skarn::client::lobby_dialog;
namespace title = skarn::client::title_dialog;
const int kTeamA = channel_dialogs::kTeamButtons[0];
const int kTeamC = channel_dialogs::kTeamButtons[2];
const std::string kNameBox = std::to_string(title::kNameBox);
const std::string kServerList = std::to_string(title::kServerList);
// The client's default [Config] LinkTimeout.
constexpr int kLinkTimeoutMilliseconds = 5000;

std::string Utf8(const skarn::text::TextLiteral& text) {
    return skarn::text::Cp932ToUtf8ForDisplay(text.Cp932());
}

std::function<bool(const std::vector<int>&)> CountIs(int count) {
    return [count](const std::vector<int>& unit) { return !unit.empty() && unit[0] == count; };
}

// Alpha on a direct link and Bravo behind the proxy, both in CH1's battle (Alpha in team A, Bravo in
// team C).
struct Battle {
    Battle(std::chrono::milliseconds oneWay, std::chrono::milliseconds jitter)
        : proxy(server.Port(), oneWay, jitter),
          alpha(server.Port(), {}, kBattleDriver),
          bravo(proxy.Port(), {}, kBattleDriver) {}

    void Begin() {
        skarn::test::Login(alpha, "Alpha");
        skarn::test::Login(bravo, "Bravo");
        skarn::test::CreateArena(alpha, false);
        ASSERT_EQ(bravo.Ok("waittext lobby " + std::to_string(lobby::GroupBox(0)) + " Arena"), "CH1 Arena");
        skarn::test::Enter(alpha, kTeamA, {});
        skarn::test::Enter(bravo, kTeamC, {});
        for (LobbyClientProcess* client : {&alpha, &bravo}) {
            WaitFor(*client, "bships 10",
                    [](const std::vector<int>& p) { return p.size() == 2 && p[0] == 1; });
        }
        // Each knows the other's fleet.
        WaitFor(alpha, "bunit 10 0", CountIs(15000));
        WaitFor(bravo, "bunit 0 0", CountIs(15000));
    }

    ServerProcess server;
    LinkProxy proxy;
    LobbyClientProcess alpha;
    LobbyClientProcess bravo;
};

// Both clients hold the same counts: the participants' totals and each fleet of theirs.
void ExpectSameCounts(LobbyClientProcess& delayed, LobbyClientProcess& direct) {
    struct Query {
        const char* text;
        size_t numbers;  // active and total ships, or a unit's count
    };
    const Query queries[] = {{"bships 0", 2},  {"bships 10", 2},  {"bunit 0 0", 1},
                             {"bunit 0 1", 1}, {"bunit 10 0", 1}, {"bunit 10 1", 1}};
    for (const Query& query : queries) {
        auto counts = [&](const std::vector<int>& answer) {
            return std::vector<int>(answer.begin(), answer.begin() + std::min(answer.size(), query.numbers));
        };
        const std::vector<int> reference = counts(Numbers(direct.Ok(query.text)));
        const std::vector<int> seen = WaitFor(
            delayed, query.text, [&](const std::vector<int>& answer) { return counts(answer) == reference; });
        EXPECT_EQ(counts(seen), reference) << query.text;
    }
}

// Splits 1000 ships off the client's first fleet into its second.
void Split(LobbyClientProcess& client) {
    ASSERT_EQ(client.Ok("bsplitkey"), "");
    ASSERT_EQ(client.Ok("type 1000"), "");
    ASSERT_EQ(client.Ok("enter"), "");
}

void ExpectNoNetworkWaits(LobbyClientProcess& client) {
    const std::vector<int> stats = Numbers(client.Ok("netstats"));
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[0], 0) << "the frame loop waited for the network";
}

TEST(LinkE2e, LoginAndBattleAtThreeHundredMillisecondsOneWay) {
    Battle battle(300ms, 30ms);
    battle.Begin();
    Split(battle.bravo);
    Split(battle.alpha);
    for (LobbyClientProcess* client : {&battle.alpha, &battle.bravo}) {
        WaitFor(*client, "bunit 10 1", CountIs(1000));
        WaitFor(*client, "bunit 0 1", CountIs(1000));
    }
    ExpectSameCounts(battle.bravo, battle.alpha);
    EXPECT_EQ(battle.server.CountLines("Signal timeout"), 0u);
    ExpectNoNetworkWaits(battle.alpha);
    ExpectNoNetworkWaits(battle.bravo);
}

TEST(LinkE2e, AShortConnectTimeOutEndsTheAttemptWithOneBoxAndTheServerDropsItAtOnce) {
    ServerProcess server;
    LinkProxy proxy(server.Port(), 300ms, 0ms);
    LobbyClientProcess bravo(proxy.Port(), {}, kBattleDriver, "ConnectTimeout=2000\n");
    ASSERT_EQ(bravo.Ok("waitdialog title"), "");
    ASSERT_EQ(bravo.Ok("click title " + kNameBox), "");
    ASSERT_EQ(bravo.Ok("type Bravo"), "");
    ASSERT_EQ(bravo.Ok("enter"), "");
    ASSERT_EQ(bravo.Ok("waitdialog box"), "");
    const auto shown = std::chrono::steady_clock::now();
    EXPECT_EQ(bravo.Ok("text box 0"), Utf8(skarn::text::kConnectionFailed));
    // Closed before the box: the close reaches the server one link delay later, not at its keep-alive limit.
    const auto connected = server.WaitForLine("Connected by", 1s);
    ASSERT_TRUE(connected.has_value());
    const auto closed = server.WaitForLine("Close", 4s, *connected);
    ASSERT_TRUE(closed.has_value()) << "the server still holds the connection";
    EXPECT_LT(std::chrono::steady_clock::now() - shown, 4s);
    EXPECT_EQ(server.CountLines("Signal timeout"), 0u);

    ASSERT_EQ(bravo.Ok("click box 1"), "");
    ASSERT_EQ(bravo.Ok("waitgone box"), "");
    // Well past the time the old connection could still end: no second box.
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(bravo.Ok("waitgone box"), "");
    EXPECT_EQ(bravo.Ok("scene"), "title");
    ExpectNoNetworkWaits(bravo);
    EXPECT_EQ(proxy.OpenConnections(), 0);
}

TEST(LinkE2e, AShortStallChangesNothingAndALongOneTakesThePlayerBackToTheTitle) {
    Battle battle(75ms, 10ms);
    battle.Begin();

    // Three seconds of a dead link: Alpha's own orders come back to Alpha while it lasts.
    battle.proxy.Stall(true);
    const auto shortStall = std::chrono::steady_clock::now();
    Split(battle.alpha);
    WaitFor(battle.alpha, "bunit 0 1", CountIs(1000), 10s);
    std::this_thread::sleep_until(shortStall + 3s);
    battle.proxy.Stall(false);
    Split(battle.bravo);
    for (LobbyClientProcess* client : {&battle.alpha, &battle.bravo}) {
        WaitFor(*client, "bunit 10 1", CountIs(1000));
        EXPECT_EQ(client->Ok("waitgone box"), "");
        EXPECT_EQ(Numbers(client->Ok("bships 10"))[0], 1) << "Bravo is still in the battle";
    }
    ExpectSameCounts(battle.bravo, battle.alpha);
    EXPECT_EQ(battle.server.CountLines("Signal timeout"), 0u);

    // Ten seconds: Bravo's client gives up after its link time-out, the server drops him too.
    battle.proxy.Stall(true);
    const auto longStall = std::chrono::steady_clock::now();
    ASSERT_EQ(battle.bravo.Ok("waitdialog box"), "");
    EXPECT_EQ(battle.bravo.Ok("text box 0"), Utf8(skarn::text::kDisconnectedFromServer));
    const std::vector<int> stats = Numbers(battle.bravo.Ok("netstats"));
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_GE(stats[1], kLinkTimeoutMilliseconds);
    EXPECT_LE(stats[1], kLinkTimeoutMilliseconds + 1000) << "silence when the client gave up";
    WaitFor(battle.alpha, "bships 10", [](const std::vector<int>& p) { return p.size() == 2 && p[0] == 0; });
    std::this_thread::sleep_until(longStall + 10s);
    battle.proxy.Stall(false);

    ASSERT_EQ(battle.bravo.Ok("click box 1"), "");
    ASSERT_EQ(battle.bravo.Ok("waitscene title"), "title");
    ASSERT_EQ(battle.bravo.Ok("waitdialog title"), "");
    EXPECT_EQ(battle.bravo.Ok("text title " + kNameBox), "Bravo");
    EXPECT_EQ(battle.bravo.Ok("text title " + kServerList),
              "127.0.0.1:" + std::to_string(battle.proxy.Port()));
    EXPECT_EQ(battle.alpha.Ok("waitgone box"), "");
    ExpectNoNetworkWaits(battle.alpha);
    ExpectNoNetworkWaits(battle.bravo);
}

}  // namespace
