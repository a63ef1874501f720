#include "tests/e2e/battle_steps.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

namespace skarn::test {

std::vector<int> Numbers(const std::string& answer) {
    std::istringstream words(answer);
    std::vector<int> numbers;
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
    do {
        numbers = Numbers(client.Ok(query));
        if (check(numbers)) {
            return numbers;
        }
    } while (std::chrono::steady_clock::now() < end);
    ADD_FAILURE() << query << " never passed its check";
    return numbers;
}

void Login(LobbyClientProcess& client, const std::string& name) {
    ASSERT_EQ(client.Ok("waitdialog title"), "");
    ASSERT_EQ(client.Ok("click title 1002"), "");
    ASSERT_EQ(client.Ok("type " + name), "");
    ASSERT_EQ(client.Ok("enter"), "");
    ASSERT_EQ(client.Ok("waitscene lobby"), "lobby");
    ASSERT_EQ(client.Ok("waitdialog lobby"), "");
}

void CreateArena(LobbyClientProcess& client, bool fortresses) {
    ASSERT_EQ(client.Ok("click lobby 1025"), "");
    ASSERT_EQ(client.Ok("waitdialog create"), "");
    for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{
             {1002, "Arena"}, {1030, "Red"}, {1032, "Blue"}, {1033, "Green"}}) {
        ASSERT_EQ(client.Ok("click create " + std::to_string(id)), "");
        ASSERT_EQ(client.Ok("type " + text), "");
    }
    if (fortresses) {
        ASSERT_EQ(client.Ok("click create 1047"), "");
    }
    ASSERT_EQ(client.Ok("click create 1"), "");
    ASSERT_EQ(client.Ok("waitgone create"), "");
}

void Enter(LobbyClientProcess& client, int teamRadio, const std::vector<int>& weaponBoxes) {
    ASSERT_EQ(client.Ok("click lobby 1026"), "");
    ASSERT_EQ(client.Ok("waitdialog enter"), "");
    ASSERT_EQ(client.Ok("click enter " + std::to_string(teamRadio)), "");
    ASSERT_EQ(client.Ok("click enter 1050"), "");
    for (int box : weaponBoxes) {
        ASSERT_EQ(client.Ok("click enter " + std::to_string(box)), "");
    }
    ASSERT_EQ(client.Ok("click enter 1"), "");
    ASSERT_EQ(client.Ok("waitgone lobby"), "");
    WaitFor(client, "bview", [](const std::vector<int>& view) { return view.size() == 7 && view[3] == 1; });
}

}  // namespace skarn::test
