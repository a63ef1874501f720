// A long battle for the sanitizer builds: the real client (the battle driver) in a channel filled by
// skarn-bot players, entering again and again with each pair of weapons and using them, moving and
// splitting, until the time is up. Not a test of the suite: scripts/soak.sh runs it.
// Usage: battle_soak MINUTES
// Exits 0 when the client and the server lived through the whole time, 1 otherwise.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "client/scenes/channel_dialogs.h"
#include "client/scenes/lobby_dialog.h"
#include "client/scenes/title_dialog.h"
#include "common/protocol/opcodes.h"
#include "tests/e2e/lobby_client_process.h"
#include "tests/support/server_process.h"

namespace {

namespace channel_dialogs = skarn::client::channel_dialogs;
namespace lobby = skarn::client::lobby_dialog;
namespace title = skarn::client::title_dialog;
namespace weapon = skarn::protocol::weapon;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using skarn::test::LobbyClientProcess;
using skarn::test::ServerProcess;

constexpr char kBattleDriver[] = SKARN_BUILD_DIR "/tests/battle_e2e_client";
constexpr char kBotProgram[] = SKARN_BIN_DIR "/skarn-bot";
// Nineteen bots fill teams A to C and four places of D; the client takes D's last place.
constexpr int kBots = 19;
constexpr int kFirstEnemy = 0;
constexpr int kLastEnemy = 14;
constexpr int kTeamDButton = channel_dialogs::kTeamButtons[3];
constexpr int kFieldCentre = 3000;
constexpr auto kEntryTime = 90s;

// The entry dialog's weapon boxes to click, from the default beam and missile, for each pair; all
// six real weapons over the three.
constexpr int Box(int weaponType) {
    return channel_dialogs::kWeaponBoxes[weaponType];
}
const std::vector<std::vector<int>> kWeaponPairs = {
    {},  // the default beam and missile
    {Box(weapon::kBeam), Box(weapon::kMissile), Box(weapon::kRailgun), Box(weapon::kEcm)},
    {Box(weapon::kBeam), Box(weapon::kMissile), Box(weapon::kBomb), Box(weapon::kSupply)},
};

std::vector<int> Numbers(const std::string& answer) {
    std::istringstream words(answer);
    std::vector<int> numbers;
    for (int value = 0; words >> value;) {
        numbers.push_back(value);
    }
    return numbers;
}

bool Failed(const std::string& answer) {
    return answer.rfind("FAILED", 0) == 0;
}

pid_t StartBots(uint16_t port) {
    const std::string server = "127.0.0.1:" + std::to_string(port);
    const pid_t pid = fork();
    if (pid == 0) {
        execl(kBotProgram, kBotProgram, "--server", server.c_str(), "--count", std::to_string(kBots).c_str(),
              "--channel", "1", "--seed", "7", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

class Soak {
public:
    Soak(LobbyClientProcess& client) : client_(client) {}

    // False once the client stops answering.
    bool Alive() const { return alive_; }
    int Actions() const { return actions_; }
    int Refusals() const { return refusals_; }

    std::string Do(const std::string& command) {
        const std::string answer = client_.Ok(command);
        ++actions_;
        if (answer.find(" -> ") != std::string::npos && answer.substr(answer.find(" -> ") + 4).empty()) {
            alive_ = false;
        }
        if (Failed(answer)) {
            ++refusals_;
        }
        return answer;
    }

    bool Login() {
        return !Failed(Do("waitdialog title")) &&
               !Failed(Do("click title " + std::to_string(title::kNameBox))) && !Failed(Do("type Soaker")) &&
               !Failed(Do("enter")) && !Failed(Do("waitscene lobby")) && !Failed(Do("waitdialog lobby"));
    }

    bool Enter(const std::vector<int>& boxes) {
        if (Failed(Do("click lobby " + std::to_string(lobby::EnterButton(0)))) ||
            Failed(Do("waitdialog enter"))) {
            return false;
        }
        Do("click enter " + std::to_string(kTeamDButton));
        for (int box : boxes) {
            Do("click enter " + std::to_string(box));
        }
        Do("click enter " + std::to_string(channel_dialogs::kOkButton));
        if (Failed(Do("waitgone lobby"))) {
            return false;
        }
        for (auto end = Clock::now() + 30s; Clock::now() < end && alive_;) {
            const auto view = Numbers(Do("bview"));
            if (view.size() == 7) {
                Do("bwheel 3");
                return true;
            }
        }
        return false;
    }

    // One round of play: each weapon at the nearest seen enemy, a move, now and then a split.
    void Play(int round) {
        const std::string target = SeenEnemy();
        for (int command : {0, 1}) {
            Do("bcommand " + std::to_string(command));
            Do("bfield " + target);
        }
        if (round % 5 == 0) {
            Do("bsplitkey");
        }
        Do("bselect " + std::to_string(round % 3));
        Do("bcommand 8");
        Do("bfield " + target);
    }

    bool Leave() {
        Do("bleave");
        return !Failed(Do("waitscene lobby")) && !Failed(Do("waitdialog lobby"));
    }

private:
    std::string SeenEnemy() {
        for (int participant = kFirstEnemy; participant <= kLastEnemy; ++participant) {
            const auto unit = Numbers(Do("bunit " + std::to_string(participant) + " 0"));
            if (unit.size() == 4 && unit[3] == 1) {
                return std::to_string(unit[1]) + " " + std::to_string(unit[2]);
            }
        }
        return std::to_string(kFieldCentre) + " " + std::to_string(kFieldCentre);
    }

    LobbyClientProcess& client_;
    bool alive_ = true;
    int actions_ = 0;
    int refusals_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 15;
    if (minutes <= 0) {
        std::fprintf(stderr, "Usage: %s MINUTES\n", argv[0]);
        return 2;
    }
    ServerProcess server;
    const uint16_t port = server.Port();
    if (port == 0) {
        std::fprintf(stderr, "soak: the server did not start\n");
        return 1;
    }
    const pid_t bots = StartBots(port);
    server.WaitForLine("Login (Name = ", 30s);
    std::this_thread::sleep_for(5s);
    LobbyClientProcess client(port, {}, kBattleDriver);
    Soak soak(client);
    const auto start = Clock::now();
    const auto end = start + std::chrono::minutes(minutes);
    int entries = 0;
    int rounds = 0;
    bool ok = soak.Login();
    while (ok && soak.Alive() && Clock::now() < end) {
        if (!soak.Enter(kWeaponPairs[entries % kWeaponPairs.size()])) {
            // The channel may be between battles: try again shortly.
            std::this_thread::sleep_for(2s);
            continue;
        }
        ++entries;
        for (auto leave = Clock::now() + kEntryTime; soak.Alive() && Clock::now() < std::min(leave, end);) {
            soak.Play(rounds++);
        }
        ok = soak.Leave();
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
    const bool serverAlive = !server.WaitExit(10ms).has_value();
    const bool clientAlive = soak.Alive() && client.Run("scene", 60s).rfind("ok", 0) == 0;
    kill(bots, SIGINT);
    waitpid(bots, nullptr, 0);
    std::printf(
        "soak: %lld s, %d entries, %d rounds, %d actions (%d refused by the client), client %s, server %s\n",
        static_cast<long long>(seconds), entries, rounds, soak.Actions(), soak.Refusals(),
        clientAlive ? "alive" : "GONE", serverAlive ? "alive" : "GONE");
    const bool fullTime = seconds >= minutes * 60;
    return clientAlive && serverAlive && fullTime && ok ? 0 : 1;
}
