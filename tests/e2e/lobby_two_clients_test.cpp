#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/lobby_client_process.h"
#include "tests/support/server_process.h"

namespace {

namespace fs = std::filesystem;
using skarn::test::LobbyClientProcess;
using skarn::test::ServerProcess;

fs::path ScreenshotFolder() {
    const char* chosen = std::getenv("SKARN_SCREENSHOT_DIR");
    fs::path folder =
        chosen != nullptr && chosen[0] != '\0' ? fs::path(chosen) : fs::path(SKARN_BUILD_DIR) / "screenshots";
    folder /= "lobby";
    fs::create_directories(folder);
    return folder;
}

// Ids of the dialogs' controls, as the user sees them.
constexpr int kConnect = 1;
constexpr int kNameBox = 1002;
constexpr int kMemberList = 1005;
constexpr int kHeadCount = 1095;
constexpr int kChatLog = 1003;
constexpr int kChatInput = 1004;
constexpr int kBackToTitle = 1020;
constexpr int kOk = 1;
constexpr int kNo = 7;

constexpr int GroupBox(int channel) {
    return 1008 + channel;
}
constexpr int CreateButton(int channel) {
    return 1025 + 6 * channel;
}
constexpr int EnterButton(int channel) {
    return 1026 + 6 * channel;
}
constexpr int MemberCount(int channel, int team) {
    return 1071 + 4 * channel + team;
}

void Login(LobbyClientProcess& client, const std::string& name, bool byEnter, const char* shot = nullptr) {
    ASSERT_EQ(client.Ok("waitdialog title"), "");
    ASSERT_EQ(client.Ok("click title " + std::to_string(kNameBox)), "");
    ASSERT_EQ(client.Ok("type " + name), "");
    if (shot != nullptr) {
        ASSERT_EQ(client.Ok(std::string("shot ") + shot), "");
    }
    ASSERT_EQ(client.Ok(byEnter ? "enter" : "click title " + std::to_string(kConnect)), "");
    ASSERT_EQ(client.Ok("waitscene lobby"), "lobby");
    ASSERT_EQ(client.Ok("waitdialog lobby"), "");
}

void CreateChannel(LobbyClientProcess& client, int channel, const std::string& name, const std::string& teamA,
                   const std::string& teamB, const char* shot = nullptr) {
    ASSERT_EQ(client.Ok("click lobby " + std::to_string(CreateButton(channel))), "");
    ASSERT_EQ(client.Ok("waitdialog create"), "");
    const std::pair<int, std::string> fields[] = {{1002, name}, {1030, teamA}, {1032, teamB}};
    for (const auto& [id, text] : fields) {
        ASSERT_EQ(client.Ok("click create " + std::to_string(id)), "");
        ASSERT_EQ(client.Ok("type " + text), "");
    }
    if (shot != nullptr) {
        ASSERT_EQ(client.Ok(std::string("shot ") + shot), "");
    }
    ASSERT_EQ(client.Ok("click create " + std::to_string(kOk)), "");
    ASSERT_EQ(client.Ok("waitgone create"), "");
}

void Say(LobbyClientProcess& client, const std::string& first, const std::string& second = "") {
    ASSERT_EQ(client.Ok("click lobby " + std::to_string(kChatInput)), "");
    ASSERT_EQ(client.Ok("type " + first), "");
    if (!second.empty()) {
        ASSERT_EQ(client.Ok("shiftenter"), "");
        ASSERT_EQ(client.Ok("type " + second), "");
    }
    ASSERT_EQ(client.Ok("enter"), "");
}

std::string WaitText(LobbyClientProcess& client, int id, const std::string& wanted) {
    return client.Ok("waittext lobby " + std::to_string(id) + " " + wanted);
}

TEST(LobbyTwoClients, CreateSeeChatRefuseDeletionAndEnter) {
    ServerProcess server;
    const uint16_t port = server.Port();
    ASSERT_NE(port, 0);
    const fs::path shots = ScreenshotFolder();
    LobbyClientProcess alpha(port, shots);
    LobbyClientProcess bravo(port, shots);

    Login(alpha, "艦長アルファ", false, "title");
    Login(bravo, "Bravo", true);
    EXPECT_NE(WaitText(alpha, kHeadCount, "2人").find("2人"), std::string::npos);
    EXPECT_EQ(alpha.Ok("row lobby " + std::to_string(kMemberList) + " 1 Bravo"), "Bravo");

    CreateChannel(alpha, 0, "決戦", "赤軍", "青軍", "channel_create");
    EXPECT_EQ(WaitText(bravo, GroupBox(0), "決戦"), "CH1 決戦") << "B sees the new channel";
    CreateChannel(alpha, 1, "練習場", "east", "west");
    EXPECT_EQ(WaitText(bravo, GroupBox(1), "練習場"), "CH2 練習場");

    Say(alpha, "こんにちは");
    EXPECT_NE(WaitText(bravo, kChatLog, "艦長アルファ : こんにちは").find("艦長アルファ : こんにちは"),
              std::string::npos);
    Say(bravo, "hello", "second line");
    const std::string log = WaitText(alpha, kChatLog, "Bravo : second line");
    EXPECT_NE(log.find("Bravo : hello\\nBravo : second line"), std::string::npos) << log;

    // B asks to delete CH1 and answers No: nothing is sent, both lobbies keep the channel.
    ASSERT_EQ(bravo.Ok("click lobby " + std::to_string(CreateButton(0))), "");
    ASSERT_EQ(bravo.Ok("waitdialog box"), "");
    ASSERT_EQ(bravo.Ok("click box " + std::to_string(kNo)), "");
    ASSERT_EQ(bravo.Ok("waitgone box"), "");
    Say(bravo, "sync after no");
    WaitText(alpha, kChatLog, "sync after no");
    EXPECT_EQ(alpha.Ok("text lobby " + std::to_string(GroupBox(0))), "CH1 決戦");
    EXPECT_EQ(bravo.Ok("text lobby " + std::to_string(GroupBox(0))), "CH1 決戦");
    ASSERT_EQ(alpha.Ok("shot lobby"), "");

    // B enters CH1 in team A with the default build; its lobby receives the battle start.
    ASSERT_EQ(bravo.Ok("click lobby " + std::to_string(EnterButton(0))), "");
    ASSERT_EQ(bravo.Ok("waitdialog enter"), "");
    ASSERT_EQ(bravo.Ok("shot channel_enter"), "");
    EXPECT_EQ(bravo.Ok("text enter 1067"), "CH1 決戦");
    EXPECT_EQ(bravo.Ok("text enter 1057"), "赤軍");
    ASSERT_EQ(bravo.Ok("click enter " + std::to_string(kOk)), "");
    ASSERT_EQ(bravo.Ok("waitgone lobby"), "");
    const std::string scene = bravo.Ok("scene");
    EXPECT_NE(scene, "lobby");
    EXPECT_NE(scene, "title");
    EXPECT_EQ(scene.rfind("FAILED", 0), std::string::npos) << scene;
    EXPECT_EQ(WaitText(alpha, MemberCount(0, 0), "1"), "1") << "A's lobby counts B in team A";

    // Back to the title with the connection closed; the title logs in again and sees the channel B is in.
    ASSERT_EQ(alpha.Ok("click lobby " + std::to_string(kBackToTitle)), "");
    ASSERT_EQ(alpha.Ok("waitscene title"), "title");
    Login(alpha, "艦長アルファ", true);
    EXPECT_EQ(WaitText(alpha, GroupBox(0), "決戦"), "CH1 決戦");

    EXPECT_EQ(alpha.Ok("quit"), "");
    EXPECT_EQ(bravo.Ok("quit"), "");
    EXPECT_EQ(alpha.WaitExit(), 0);
    EXPECT_EQ(bravo.WaitExit(), 0);
}

}  // namespace
