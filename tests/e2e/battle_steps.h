#pragma once

// Steps of end-to-end battles that several tests share: logging in, opening a channel, entering
// it, and reading the battle model's numbers from a driven client.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/lobby_client_process.h"

namespace skarn::test {

// The numbers of a driver's answer, in order.
std::vector<int> Numbers(const std::string& answer);

// Asks again, frame after frame, until the answer's numbers pass the check; the last numbers.
std::vector<int> WaitFor(LobbyClientProcess& client, const std::string& query,
                         const std::function<bool(const std::vector<int>&)>& check,
                         std::chrono::seconds limit = std::chrono::seconds(30));

void Login(LobbyClientProcess& client, const std::string& name);

// Creates CH1 "Arena" with teams A, B and C; fortresses when asked.
void CreateArena(LobbyClientProcess& client, bool fortresses);

// Opens the entry dialog of CH1, picks the team, half the points on SPD and the two weapons.
void Enter(LobbyClientProcess& client, int teamRadio, const std::vector<int>& weaponBoxes);

}  // namespace skarn::test
