/*
 * Drives two lobby clients, each a process of its own, against one server process; commands and
 * answers are plain text. Each helper runs one dialog flow, and the login and channel helpers wait
 * for the scene or dialog change that ends it, so the next command finds the client ready. What
 * one client does is awaited with waittext on the other, because it has to go through the server
 * first. The test is one long sequence: later steps rely on the names, channels and chat left by
 * earlier ones.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "client/scenes/channel_dialogs.h"
#include "client/scenes/lobby_dialog.h"
#include "client/scenes/title_dialog.h"
#include "engine/dialog/dialog_types.h"
#include "tests/e2e/lobby_client_process.h"
#include "tests/support/server_process.h"

namespace {

namespace fs = std::filesystem;
namespace channel_dialogs = skarn::client::channel_dialogs;
namespace dialog = skarn::engine::dialog;
namespace lobby = skarn::client::lobby_dialog;
namespace title = skarn::client::title_dialog;
using skarn::test::LobbyClientProcess;
using skarn::test::ServerProcess;

fs::path ScreenshotFolder() {
    const char* chosen = std::getenv("SKARN_SCREENSHOT_DIR");
    // An unset or empty variable falls back to the build folder. Both cases get the lobby
    // subfolder, so /tmp/s becomes /tmp/s/lobby, and a folder that already exists is reused.
    fs::path folder =
        chosen != nullptr && chosen[0] != '\0' ? fs::path(chosen) : fs::path(SKARN_BUILD_DIR) / "screenshots";
    folder /= "lobby";
    fs::create_directories(folder);
    return folder;
}

// The client has to be at the title or on its way there. The helper returns void because the
// ASSERT macros need that, and a failed one leaves only the helper: the calling test runs on.
void Login(LobbyClientProcess& client, const std::string& name, bool byEnter, const char* shot = nullptr) {
    ASSERT_EQ(client.Ok("waitdialog title"), "");
    ASSERT_EQ(client.Ok("click title " + std::to_string(title::kNameBox)), "");
    ASSERT_EQ(client.Ok("type " + name), "");
    if (shot != nullptr) {
        ASSERT_EQ(client.Ok(std::string("shot ") + shot), "");
    }
    ASSERT_EQ(client.Ok(byEnter ? "enter" : "click title " + std::to_string(title::kConnectButton)), "");
    // waitscene answers with the scene's name, while waitdialog answers with an empty string, so
    // the two expected values differ.
    ASSERT_EQ(client.Ok("waitscene lobby"), "lobby");
    ASSERT_EQ(client.Ok("waitdialog lobby"), "");
}

// Needs the lobby open and the channel free: on a channel that exists the same button brings up a
// question box, as the deletion step below shows. Channels count from 0, so channel 0 is captioned
// CH1.
void CreateChannel(LobbyClientProcess& client, int channel, const std::string& name, const std::string& teamA,
                   const std::string& teamB, const char* shot = nullptr) {
    ASSERT_EQ(client.Ok("click lobby " + std::to_string(lobby::CreateButton(channel))), "");
    ASSERT_EQ(client.Ok("waitdialog create"), "");
    const std::pair<int, std::string> fields[] = {{channel_dialogs::kChannelName, name},
                                                  {channel_dialogs::kTeamNames[0], teamA},
                                                  {channel_dialogs::kTeamNames[1], teamB}};
    // The type command names no target, so each box is clicked first to receive the text.
    for (const auto& [id, text] : fields) {
        ASSERT_EQ(client.Ok("click create " + std::to_string(id)), "");
        ASSERT_EQ(client.Ok("type " + text), "");
    }
    if (shot != nullptr) {
        ASSERT_EQ(client.Ok(std::string("shot ") + shot), "");
    }
    ASSERT_EQ(client.Ok("click create " + std::to_string(channel_dialogs::kOkButton)), "");
    ASSERT_EQ(client.Ok("waitgone create"), "");
}

// A second line is joined with Shift+Enter, and the plain Enter at the end sends both as one
// entry. An empty second line means a single-line message.
void Say(LobbyClientProcess& client, const std::string& first, const std::string& second = "") {
    ASSERT_EQ(client.Ok("click lobby " + std::to_string(lobby::kChatInput)), "");
    ASSERT_EQ(client.Ok("type " + first), "");
    if (!second.empty()) {
        ASSERT_EQ(client.Ok("shiftenter"), "");
        ASSERT_EQ(client.Ok("type " + second), "");
    }
    ASSERT_EQ(client.Ok("enter"), "");
}

// Returns the client's answer for the caller to check. A part of the text is enough to wait for:
// wanting 決戦 on a group box is answered with CH1 決戦.
std::string WaitText(LobbyClientProcess& client, int id, const std::string& wanted) {
    return client.Ok("waittext lobby " + std::to_string(id) + " " + wanted);
}

TEST(LobbyTwoClients, CreateSeeChatRefuseDeletionAndEnter) {
    // Declared before the clients, so it is destroyed after them and outlives their connections.
    ServerProcess server;
    const uint16_t port = server.Port();
    ASSERT_NE(port, 0);
    const fs::path shots = ScreenshotFolder();
    LobbyClientProcess alpha(port, shots);
    // B plays in English in a window twice the picture's size; every click goes through the scaling.
    LobbyClientProcess bravo(port, shots, {}, "Language=1\nWindowScale=2\n");

    Login(alpha, "艦長アルファ", false, "title");
    Login(bravo, "Bravo", true);
    // A scale of 2 makes 1600x1200 out of a picture of 800x600.
    EXPECT_EQ(bravo.Ok("window"), "1600x1200");
    EXPECT_EQ(bravo.Ok("text lobby " + std::to_string(lobby::kSaveChatLog)), "Save chat log");
    EXPECT_EQ(bravo.Ok("text lobby " + std::to_string(lobby::kBackToTitle)), "Back to title");
    // Waiting for a head count of two lets alpha learn of Bravo before its member list is read.
    EXPECT_NE(WaitText(alpha, lobby::kHeadCount, "2人").find("2人"), std::string::npos);
    EXPECT_EQ(alpha.Ok("row lobby " + std::to_string(lobby::kMemberList) + " 1 Bravo"), "Bravo");

    CreateChannel(alpha, 0, "決戦", "赤軍", "青軍", "channel_create");
    EXPECT_EQ(WaitText(bravo, lobby::GroupBox(0), "決戦"), "CH1 決戦") << "B sees the new channel";
    CreateChannel(alpha, 1, "練習場", "east", "west");
    EXPECT_EQ(WaitText(bravo, lobby::GroupBox(1), "練習場"), "CH2 練習場");

    Say(alpha, "こんにちは");
    EXPECT_NE(WaitText(bravo, lobby::kChatLog, "艦長アルファ : こんにちは").find("艦長アルファ : こんにちは"),
              std::string::npos);
    Say(bravo, "hello", "second line");
    const std::string log = WaitText(alpha, lobby::kChatLog, "Bravo : second line");
    // The log comes back with its line breaks written as a backslash and an n. Each line of the
    // message carries the speaker's name.
    EXPECT_NE(log.find("Bravo : hello\\nBravo : second line"), std::string::npos) << log;

    // B asks to delete CH1 and answers No: nothing is sent, both lobbies keep the channel.
    ASSERT_EQ(bravo.Ok("click lobby " + std::to_string(lobby::CreateButton(0))), "");
    ASSERT_EQ(bravo.Ok("waitdialog box"), "");
    ASSERT_EQ(bravo.Ok("click box " + std::to_string(dialog::kIdNo)), "");
    ASSERT_EQ(bravo.Ok("waitgone box"), "");
    // A No sends nothing that could be awaited, so a chat line serves as the marker: when alpha
    // shows it, a deletion sent before it should have arrived too.
    Say(bravo, "sync after no");
    WaitText(alpha, lobby::kChatLog, "sync after no");
    EXPECT_EQ(alpha.Ok("text lobby " + std::to_string(lobby::GroupBox(0))), "CH1 決戦");
    EXPECT_EQ(bravo.Ok("text lobby " + std::to_string(lobby::GroupBox(0))), "CH1 決戦");
    ASSERT_EQ(alpha.Ok("shot lobby"), "");

    // B enters CH1 in team A with the default build; its lobby receives the battle start.
    ASSERT_EQ(bravo.Ok("click lobby " + std::to_string(lobby::EnterButton(0))), "");
    ASSERT_EQ(bravo.Ok("waitdialog enter"), "");
    ASSERT_EQ(bravo.Ok("shot channel_enter"), "");
    EXPECT_EQ(bravo.Ok("text enter " + std::to_string(channel_dialogs::kChannelCaption)), "CH1 決戦");
    EXPECT_EQ(bravo.Ok("text enter " + std::to_string(channel_dialogs::kTeamButtons[0])), "赤軍");
    ASSERT_EQ(bravo.Ok("click enter " + std::to_string(channel_dialogs::kOkButton)), "");
    ASSERT_EQ(bravo.Ok("waitgone lobby"), "");
    // Read once the lobby is gone. The scene is not pinned to one name; it only has to be neither
    // lobby nor title, and rfind from position 0 checks that the answer does not start with
    // FAILED.
    const std::string scene = bravo.Ok("scene");
    EXPECT_NE(scene, "lobby");
    EXPECT_NE(scene, "title");
    EXPECT_EQ(scene.rfind("FAILED", 0), std::string::npos) << scene;
    EXPECT_EQ(WaitText(alpha, lobby::MemberCount(0, 0), "1"), "1") << "A's lobby counts B in team A";

    // Back to the title with the connection closed; the title logs in again and sees the channel B is in.
    ASSERT_EQ(alpha.Ok("click lobby " + std::to_string(lobby::kBackToTitle)), "");
    // The title has to be back before Login, which starts by working its dialog.
    ASSERT_EQ(alpha.Ok("waitscene title"), "title");
    Login(alpha, "艦長アルファ", true);
    EXPECT_EQ(WaitText(alpha, lobby::GroupBox(0), "決戦"), "CH1 決戦");

    EXPECT_EQ(alpha.Ok("quit"), "");
    EXPECT_EQ(bravo.Ok("quit"), "");
    EXPECT_EQ(alpha.WaitExit(), 0);
    EXPECT_EQ(bravo.WaitExit(), 0);
}

}  // namespace
