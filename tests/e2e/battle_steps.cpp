/*
 * Drives a client process from the title screen into a battle by sending text commands and
 * comparing each answer with the expected one. Login comes first, then CreateArena on one client,
 * then Enter, because each step clicks in the screen that the one before leaves open. A failed
 * ASSERT_EQ returns only from the step it stands in, so the calling test still runs on.
 */
#include "tests/e2e/battle_steps.h"

#include <gtest/gtest.h>

#include "client/scenes/channel_dialogs.h"
#include "client/scenes/lobby_dialog.h"
#include "client/scenes/title_dialog.h"

#include <sstream>
#include <utility>

namespace skarn::test {

namespace {

namespace channel_dialogs = skarn::client::channel_dialogs;
namespace lobby = skarn::client::lobby_dialog;
namespace title = skarn::client::title_dialog;

std::string Id(int id) {
    return std::to_string(id);
}

}  // namespace

std::vector<int> Numbers(const std::string& answer) {
    std::istringstream words(answer);
    std::vector<int> numbers;
    // Reading stops at the first word that is not an int: "12 34 x 5" gives 12 and 34, and an
    // answer starting with "FAILED" gives an empty vector.
    for (int value = 0; words >> value;) {
        numbers.push_back(value);
    }
    return numbers;
}

std::vector<int> WaitFor(LobbyClientProcess& client, const std::string& query,
                         const std::function<bool(const std::vector<int>&)>& check,
                         std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::vector<int> numbers;
    // The query runs at least once, even with a zero limit.
    do {
        numbers = Numbers(client.Ok(query));
        if (check(numbers)) {
            return numbers;
        }
    } while (std::chrono::steady_clock::now() < end);
    // A fatal assertion needs a void function, so this records the failure and returns the last
    // numbers, which may be empty.
    ADD_FAILURE() << query << " never passed its check";
    return numbers;
}

void Login(LobbyClientProcess& client, const std::string& name) {
    ASSERT_EQ(client.Ok("waitdialog title"), "");
    ASSERT_EQ(client.Ok("click title " + Id(title::kNameBox)), "");
    ASSERT_EQ(client.Ok("type " + name), "");
    ASSERT_EQ(client.Ok("enter"), "");
    ASSERT_EQ(client.Ok("waitscene lobby"), "lobby");
    ASSERT_EQ(client.Ok("waitdialog lobby"), "");
}

void CreateArena(LobbyClientProcess& client, bool fortresses) {
    ASSERT_EQ(client.Ok("click lobby " + Id(lobby::CreateButton(0))), "");
    ASSERT_EQ(client.Ok("waitdialog create"), "");
    // The type command names no box, so each box is clicked first to receive the text.
    for (const auto& [id, text] :
         std::vector<std::pair<int, std::string>>{{channel_dialogs::kChannelName, "Arena"},
                                                  {channel_dialogs::kTeamNames[0], "Red"},
                                                  {channel_dialogs::kTeamNames[1], "Blue"},
                                                  {channel_dialogs::kTeamNames[2], "Green"}}) {
        ASSERT_EQ(client.Ok("click create " + std::to_string(id)), "");
        ASSERT_EQ(client.Ok("type " + text), "");
    }
    if (fortresses) {
        ASSERT_EQ(client.Ok("click create " + Id(channel_dialogs::kFortress)), "");
    }
    ASSERT_EQ(client.Ok("click create " + Id(channel_dialogs::kOkButton)), "");
    ASSERT_EQ(client.Ok("waitgone create"), "");
}

void Enter(LobbyClientProcess& client, int teamRadio, const std::vector<int>& weaponBoxes) {
    ASSERT_EQ(client.Ok("click lobby " + Id(lobby::EnterButton(0))), "");
    ASSERT_EQ(client.Ok("waitdialog enter"), "");
    ASSERT_EQ(client.Ok("click enter " + std::to_string(teamRadio)), "");
    ASSERT_EQ(client.Ok("click enter " + Id(channel_dialogs::kSpd)), "");
    // Clicks toggle the boxes, starting from beam and missile: an empty list keeps that pair,
    // while beam, missile, bomb, supply leaves bomb and supply.
    for (int box : weaponBoxes) {
        ASSERT_EQ(client.Ok("click enter " + std::to_string(box)), "");
    }
    ASSERT_EQ(client.Ok("click enter " + Id(channel_dialogs::kOkButton)), "");
    ASSERT_EQ(client.Ok("waitgone lobby"), "");
    WaitFor(client, "bview", [](const std::vector<int>& view) { return view.size() == 7 && view[3] == 1; });
}

}  // namespace skarn::test
