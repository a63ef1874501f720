#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "client/scenes/channel_dialogs.h"
#include "client/scenes/lobby_dialog.h"
#include "client/scenes/title_dialog.h"
#include "common/protocol/opcodes.h"
#include "tests/e2e/battle_steps.h"
#include "tests/e2e/lobby_client_process.h"
#include "tests/e2e/replay_samples.h"
#include "tests/support/server_process.h"

namespace {

namespace fs = std::filesystem;
namespace channel_dialogs = skarn::client::channel_dialogs;
namespace lobby = skarn::client::lobby_dialog;
namespace title = skarn::client::title_dialog;
namespace weapon = skarn::protocol::weapon;
using namespace std::chrono_literals;
using skarn::test::CreateArena;
using skarn::test::LobbyClientProcess;
using skarn::test::Login;
using skarn::test::Numbers;
using skarn::test::ServerProcess;
using skarn::test::WaitFor;

constexpr char kBattleDriver[] = SKARN_BUILD_DIR "/tests/battle_e2e_client";

fs::path ScreenshotFolder() {
    const char* chosen = std::getenv("SKARN_SCREENSHOT_DIR");
    fs::path folder =
        chosen != nullptr && chosen[0] != '\0' ? fs::path(chosen) : fs::path(SKARN_BUILD_DIR) / "screenshots";
    folder /= "battle_e2e";
    fs::create_directories(folder);
    return folder;
}

// Participants: the creator in team A, the other player in team C (both start on the field's bottom
// row, 2800 field units apart).
constexpr int kAlpha = 0;
constexpr int kBravo = 10;
constexpr int kRow = 5880;

// A unit: count, x, y, visible; empty when the slot is free.
std::vector<int> Unit(LobbyClientProcess& client, int participant, int slot) {
    return Numbers(client.Ok("bunit " + std::to_string(participant) + " " + std::to_string(slot)));
}

std::function<bool(const std::vector<int>&)> CountBelow(int count) {
    return [count](const std::vector<int>& unit) { return !unit.empty() && unit[0] < count; };
}

std::function<bool(const std::vector<int>&)> Gone() {
    return [](const std::vector<int>& unit) { return unit.empty() || unit[0] == 0; };
}

// Enters CH1 (see skarn::test::Enter) and starts the client's live samples for the replay check.
void EnterSampled(LobbyClientProcess& client, int teamRadio, const std::vector<int>& weaponBoxes) {
    skarn::test::Enter(client, teamRadio, weaponBoxes);
    ASSERT_EQ(client.Ok("samples live.log"), "");
}

// Moves the client's selected fleet to a field point at the top speed.
void MoveTo(LobbyClientProcess& client, int x, int y) {
    ASSERT_EQ(client.Ok("bcommand 8").rfind("FAILED", 0), std::string::npos);
    ASSERT_EQ(client.Ok("bfield " + std::to_string(x) + " " + std::to_string(y)).rfind("FAILED", 0),
              std::string::npos);
}

std::string At(const std::vector<int>& unit) {
    return std::to_string(unit[1]) + " " + std::to_string(unit[2]);
}

// Within this of a received message, whether a frame saw it is a matter of the frame's timing.
constexpr uint32_t kMessageWindow = 40;
constexpr int kFewestComparedSamples = 20;

std::vector<std::string> Lines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The client's one recording, played at 8 x by a fresh client (chosen from the title's list, or named
// to the driver), against what the client logged live; then a seek past the middle and back to an
// earlier frame gives that frame's state again.
void CheckReplay(uint16_t port, const fs::path& shots, const fs::path& clientFolder, bool fromTheList) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(clientFolder / "replay")) {
        files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1u);
    LobbyClientProcess viewer(port, shots, kBattleDriver);
    ASSERT_EQ(viewer.Ok("waitdialog title"), "");
    if (fromTheList) {
        fs::create_directories(viewer.Folder() / "replay");
        fs::copy_file(files[0], viewer.Folder() / "replay" / files[0].filename());
        ASSERT_EQ(viewer.Ok("click title 3"), "");
        ASSERT_EQ(viewer.Ok("waitdialog replays"), "");
        EXPECT_NE(viewer.Ok("row replays 1001 0 CH1 Arena").rfind("FAILED", 0), 0u);
        ASSERT_EQ(viewer.Ok("shot e2e_replay_list"), "");
        ASSERT_EQ(viewer.Ok("click replays 1"), "");
    } else {
        ASSERT_EQ(viewer.Ok("replay " + files[0].string()), "");
    }
    ASSERT_EQ(viewer.Ok("rwait").rfind("FAILED", 0), std::string::npos);
    ASSERT_EQ(viewer.Ok("samples replay.log"), "");
    ASSERT_EQ(viewer.Ok("rspeed 4").rfind("FAILED", 0), std::string::npos);
    const std::vector<int> end = Numbers(viewer.Ok("rwaitend"));
    ASSERT_EQ(end.size(), 1u);

    const std::vector<skarn::test::BattleSample> played =
        skarn::test::ReadSamples(viewer.Folder() / "replay.log");
    const std::vector<skarn::test::BattleSample> live = skarn::test::ReadSamples(clientFolder / "live.log");
    const int tolerance = skarn::test::PositionTolerance(live);
    const skarn::test::Comparison comparison = skarn::test::CompareWithLive(
        played, live, skarn::test::ReceivedRecordTimes(files[0]), tolerance, kMessageWindow);
    EXPECT_GE(comparison.compared, kFewestComparedSamples) << comparison.skipped << " skipped";
    EXPECT_TRUE(comparison.mismatches.empty())
        << comparison.mismatches.size() << " mismatches, first " << comparison.mismatches.front();
    std::printf("replay of %s: %d samples compared, %d skipped, worst distance %d of %d allowed\n",
                clientFolder.filename().c_str(), comparison.compared, comparison.skipped,
                comparison.worstDistance, tolerance);

    const std::vector<std::string> straight = Lines(viewer.Folder() / "replay.log");
    ASSERT_GT(straight.size(), 3u);
    const std::string& earlier = straight[straight.size() / 3];
    const std::string earlierTime = earlier.substr(0, earlier.find(' '));
    ASSERT_EQ(viewer.Ok("rseek " + std::to_string(end[0] * 2 / 3)).rfind("FAILED", 0), std::string::npos);
    ASSERT_EQ(viewer.Ok("rseek " + earlierTime).rfind("FAILED", 0), std::string::npos);
    EXPECT_EQ(viewer.Ok("rstate"), earlier);

    if (fromTheList) {
        ASSERT_EQ(viewer.Ok("rseek " + std::to_string(end[0] / 2)).rfind("FAILED", 0), std::string::npos);
        ASSERT_EQ(viewer.Ok("bwheel 3"), "");
        ASSERT_EQ(viewer.Ok("shot e2e_replay_fog"), "");
        ASSERT_EQ(viewer.Ok("rfog 0").rfind("FAILED", 0), std::string::npos);
        ASSERT_EQ(viewer.Ok("shot e2e_replay_no_fog"), "");
        ASSERT_EQ(viewer.Ok("rfog 1").rfind("FAILED", 0), std::string::npos);
        ASSERT_EQ(viewer.Ok("rpause 0").rfind("FAILED", 0), std::string::npos);
        ASSERT_EQ(viewer.Ok("shot e2e_replay_8x"), "");
        ASSERT_EQ(viewer.Ok("rwaitend").rfind("FAILED", 0), std::string::npos);
        ASSERT_EQ(viewer.Ok("shot e2e_replay_ended"), "");
    }
    EXPECT_EQ(viewer.Ok("quit"), "");
    EXPECT_EQ(viewer.WaitExit(), 0);
}

TEST(BattleTwoClients, AWholeBattleFromTheLobbyAndBack) {
    ServerProcess server;
    const uint16_t port = server.Port();
    ASSERT_NE(port, 0);
    const fs::path shots = ScreenshotFolder();
    LobbyClientProcess alpha(port, shots, kBattleDriver);
    LobbyClientProcess bravo(port, shots, kBattleDriver);
    Login(alpha, "Alpha");
    Login(bravo, "Bravo");

    // Alpha creates CH1 with fortresses and teams A, B and C.
    CreateArena(alpha, true);
    ASSERT_EQ(bravo.Ok("waittext lobby " + std::to_string(lobby::GroupBox(0)) + " Arena"), "CH1 Arena");

    // Alpha takes team A with beam and missile; Bravo team C with bomb and supply.
    EnterSampled(alpha, channel_dialogs::kTeamButtons[0], {});
    const auto& boxes = channel_dialogs::kWeaponBoxes;
    EnterSampled(
        bravo, channel_dialogs::kTeamButtons[2],
        {boxes[weapon::kBeam], boxes[weapon::kMissile], boxes[weapon::kBomb], boxes[weapon::kSupply]});
    for (LobbyClientProcess* client : {&alpha, &bravo}) {
        WaitFor(*client, "bships 10", [](const std::vector<int>& p) { return p.size() == 2 && p[0] == 1; });
        EXPECT_EQ(Numbers(client->Ok("bships 0")), (std::vector<int>{1, 15000}));
        EXPECT_EQ(Numbers(client->Ok("bships 10")), (std::vector<int>{1, 15000}));
        EXPECT_EQ(Unit(*client, 20, 0), (std::vector<int>{30000, 3000, kRow, 1})) << "team A's fortress";
        EXPECT_EQ(Unit(*client, 20, 2), (std::vector<int>{30000, 200, kRow, 1})) << "team C's fortress";
    }
    EXPECT_EQ(Numbers(alpha.Ok("bview"))[6], kAlpha);
    EXPECT_EQ(Numbers(bravo.Ok("bview"))[6], kBravo);
    // Far apart, each is hidden from the other.
    EXPECT_EQ(Unit(alpha, kBravo, 0)[3], 0);
    EXPECT_EQ(Unit(bravo, kAlpha, 0)[3], 0);
    ASSERT_EQ(alpha.Ok("shot e2e_alpha_start"), "");

    // Zoom out to the widest view and bring the fleets together.
    for (LobbyClientProcess* client : {&alpha, &bravo}) {
        ASSERT_EQ(client->Ok("bwheel 3"), "");
        EXPECT_EQ(Numbers(client->Ok("bview"))[2], 4);
    }
    MoveTo(alpha, 1640, kRow);
    MoveTo(bravo, 1560, kRow);
    for (LobbyClientProcess* client : {&alpha, &bravo}) {
        WaitFor(
            *client, "bunit 0 0", [](const std::vector<int>& u) { return u.size() == 4 && u[1] == 1640; },
            40s);
        WaitFor(
            *client, "bunit 10 0", [](const std::vector<int>& u) { return u.size() == 4 && u[1] == 1560; },
            40s);
    }
    // Now within each other's sight.
    WaitFor(alpha, "bunit 10 0", [](const std::vector<int>& u) { return u.size() == 4 && u[3] == 1; });
    WaitFor(bravo, "bunit 0 0", [](const std::vector<int>& u) { return u.size() == 4 && u[3] == 1; });
    ASSERT_EQ(alpha.Ok("shot e2e_alpha_zoom4"), "");
    for (LobbyClientProcess* client : {&alpha, &bravo}) {
        ASSERT_EQ(client->Ok("bwheel -3"), "");
        EXPECT_EQ(Numbers(client->Ok("bview"))[2], 1);
    }

    // Alpha's beam: Bravo's count falls on both clients; a move order ends the firing.
    ASSERT_EQ(alpha.Ok("bcommand 0").rfind("FAILED", 0), std::string::npos);
    ASSERT_EQ(alpha.Ok("bfield " + At(Unit(alpha, kBravo, 0))).rfind("FAILED", 0), std::string::npos);
    const int afterBeam = WaitFor(alpha, "bunit 10 0", CountBelow(15000))[0];
    WaitFor(bravo, "bunit 10 0", CountBelow(15000));
    ASSERT_EQ(alpha.Ok("shot e2e_alpha_beam"), "");
    MoveTo(alpha, 1640, kRow);

    // Alpha's missile flies from slot 40 and hits.
    ASSERT_EQ(alpha.Ok("bcommand 1").rfind("FAILED", 0), std::string::npos);
    ASSERT_EQ(alpha.Ok("bfield " + At(Unit(alpha, kBravo, 0))).rfind("FAILED", 0), std::string::npos);
    WaitFor(bravo, "bunit 0 40", [](const std::vector<int>& u) { return !u.empty(); });
    WaitFor(alpha, "bunit 0 40", Gone());
    WaitFor(bravo, "bunit 0 40", Gone());
    WaitFor(bravo, "bunit 10 0", CountBelow(afterBeam));
    WaitFor(alpha, "bunit 10 0", CountBelow(afterBeam));

    // Bravo's bomb at Alpha's fleet: Alpha's count falls on both clients.
    const int alphaBefore = Unit(bravo, kAlpha, 0)[0];
    ASSERT_EQ(bravo.Ok("bcommand 0").rfind("FAILED", 0), std::string::npos);
    ASSERT_EQ(bravo.Ok("bfield " + At(Unit(bravo, kAlpha, 0))).rfind("FAILED", 0), std::string::npos);
    WaitFor(alpha, "bunit 10 40", [](const std::vector<int>& u) { return !u.empty(); });
    ASSERT_EQ(bravo.Ok("shot e2e_bravo_bomb"), "");
    WaitFor(alpha, "bunit 0 0", CountBelow(alphaBefore));
    WaitFor(bravo, "bunit 0 0", CountBelow(alphaBefore));
    WaitFor(bravo, "bunit 10 40", Gone());
    const std::vector<int> bombFleet = Numbers(bravo.Ok("bfleet 0"));
    ASSERT_EQ(bombFleet.size(), 3u);
    EXPECT_EQ(bombFleet[1], 13) << "one bomb of fourteen spent";

    // Bravo splits 1000 ships off: the new fleet 1 takes fleet 0's EN and ammunition.
    const int bravoShips = Unit(bravo, kBravo, 0)[0];
    ASSERT_EQ(bravo.Ok("bsplitkey"), "");
    ASSERT_EQ(bravo.Ok("type 1000"), "");
    ASSERT_EQ(bravo.Ok("enter"), "");
    for (LobbyClientProcess* client : {&alpha, &bravo}) {
        WaitFor(*client, "bunit 10 1", [](const std::vector<int>& u) { return !u.empty() && u[0] == 1000; });
    }
    WaitFor(bravo, "bunit 10 0",
            [&](const std::vector<int>& u) { return !u.empty() && u[0] == bravoShips - 1000; });
    const std::vector<int> split = Numbers(bravo.Ok("bfleet 1"));
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[1], 13) << "inherited bombs, not a full load of 14";
    EXPECT_EQ(split[2], bombFleet[2]) << "inherited supplies";

    // Fleet 1 moves off (a click on a spot that the selected fleet covers finds the selected fleet), then
    // fleet 0 supplies it: its bombs are topped up again.
    ASSERT_EQ(bravo.Ok("bselect 1").rfind("FAILED", 0), std::string::npos);
    MoveTo(bravo, 1560, 5800);
    WaitFor(bravo, "bunit 10 1", [](const std::vector<int>& u) { return u.size() == 4 && u[2] == 5800; });
    ASSERT_EQ(bravo.Ok("bselect 0").rfind("FAILED", 0), std::string::npos);
    ASSERT_EQ(bravo.Ok("bcommand 1").rfind("FAILED", 0), std::string::npos);
    ASSERT_EQ(bravo.Ok("bfield " + At(Unit(bravo, kBravo, 1))).rfind("FAILED", 0), std::string::npos);
    WaitFor(bravo, "bfleet 1", [](const std::vector<int>& f) { return f.size() == 3 && f[1] == 14; });
    EXPECT_EQ(Numbers(bravo.Ok("bfleet 0"))[2], bombFleet[2] - 1) << "one supply spent";

    // Alpha launches a searcher into slot 20 and recalls it.
    ASSERT_EQ(alpha.Ok("bcommand 2").rfind("FAILED", 0), std::string::npos);
    ASSERT_EQ(alpha.Ok("bfield 1700 5700").rfind("FAILED", 0), std::string::npos);
    for (LobbyClientProcess* client : {&alpha, &bravo}) {
        WaitFor(*client, "bunit 0 20", [](const std::vector<int>& u) { return !u.empty(); });
    }
    WaitFor(alpha, "bunit 0 20", [](const std::vector<int>& u) { return u.size() == 4 && u[2] == 5700; });
    ASSERT_EQ(alpha.Ok("bcommand 3").rfind("FAILED", 0), std::string::npos);
    ASSERT_EQ(alpha.Ok("bfield 1700 5700").rfind("FAILED", 0), std::string::npos);
    WaitFor(alpha, "bunit 0 20", Gone());
    WaitFor(bravo, "bunit 0 20", Gone());

    // Chat to everybody reaches both; chat to Alpha's own team only Alpha.
    const int alphaLines = Numbers(alpha.Ok("bview"))[4];
    const int bravoLines = Numbers(bravo.Ok("bview"))[4];
    ASSERT_EQ(alpha.Ok("type hello all"), "");
    ASSERT_EQ(alpha.Ok("enter"), "");
    WaitFor(bravo, "bview", [&](const std::vector<int>& v) { return v[4] == bravoLines + 1; });
    WaitFor(alpha, "bview", [&](const std::vector<int>& v) { return v[4] == alphaLines + 1; });
    ASSERT_EQ(alpha.Ok("brecipient 0").rfind("FAILED", 0), std::string::npos);
    ASSERT_EQ(alpha.Ok("type team only"), "");
    ASSERT_EQ(alpha.Ok("enter"), "");
    WaitFor(alpha, "bview", [&](const std::vector<int>& v) { return v[4] == alphaLines + 2; });
    ASSERT_EQ(alpha.Ok("brecipient 3").rfind("FAILED", 0), std::string::npos);
    ASSERT_EQ(alpha.Ok("type sync"), "");
    ASSERT_EQ(alpha.Ok("enter"), "");
    WaitFor(alpha, "bview", [&](const std::vector<int>& v) { return v[4] == alphaLines + 3; });
    WaitFor(bravo, "bview", [&](const std::vector<int>& v) { return v[4] == bravoLines + 2; });
    EXPECT_EQ(Numbers(bravo.Ok("bview"))[4], bravoLines + 2) << "the team line never reached Bravo";
    ASSERT_EQ(alpha.Ok("shot e2e_alpha_chat"), "");
    ASSERT_EQ(bravo.Ok("shot e2e_bravo_chat"), "");

    // Both leave to the lobby, then quit.
    for (LobbyClientProcess* client : {&alpha, &bravo}) {
        ASSERT_EQ(client->Ok("bleave").rfind("FAILED", 0), std::string::npos);
        ASSERT_EQ(client->Ok("waitscene lobby"), "lobby");
    }
    EXPECT_EQ(alpha.Ok("quit"), "");
    EXPECT_EQ(bravo.Ok("quit"), "");
    EXPECT_EQ(alpha.WaitExit(), 0);
    EXPECT_EQ(bravo.WaitExit(), 0);

    // The server saw both logins, the channel and two orderly closes, and nothing went wrong.
    EXPECT_TRUE(server.WaitForLine("Close", 5s, 0).has_value());
    EXPECT_EQ(server.CountLines("Login (Name = Alpha)"), 1u);
    EXPECT_EQ(server.CountLines("Login (Name = Bravo)"), 1u);
    EXPECT_EQ(server.CountLines("Create CH (#1 Arena)"), 1u);
    EXPECT_EQ(server.CountLines("Caught exception"), 0u);

    // Each client recorded the battle, and its replay shows what it showed.
    CheckReplay(port, shots, alpha.Folder(), true);
    CheckReplay(port, shots, bravo.Folder(), false);
}

}  // namespace
