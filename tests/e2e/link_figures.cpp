// Figures of the game over slow links, for scripts/link_figures.sh (a measurement, not a test): how
// long a real client's login takes at several one-way delays, and the frame rate of a battle client
// while its link stalls.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "client/scenes/channel_dialogs.h"
#include "client/scenes/title_dialog.h"
#include "tests/e2e/battle_steps.h"
#include "tests/e2e/lobby_client_process.h"
#include "tests/support/link_proxy.h"
#include "tests/support/server_process.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using skarn::test::LinkProxy;
using skarn::test::LobbyClientProcess;
using skarn::test::Numbers;
using skarn::test::ServerProcess;

// The driver answers the commands used here: title and lobby verbs, netstats and frames.
constexpr char kBattleDriver[] = SKARN_BUILD_DIR "/tests/battle_e2e_client";
constexpr int kLoginRuns = 3;

// From the Enter key in the name box to the lobby scene, in milliseconds; -1 when it failed.
double LoginMilliseconds(std::chrono::milliseconds oneWay) {
    // A fresh server, proxy and client for each run, so no login profits from an earlier one. They
    // are destroyed in reverse order: the client goes first, then the link, then the server.
    ServerProcess server;
    LinkProxy proxy(server.Port(), oneWay);
    LobbyClientProcess client(proxy.Port(), {}, kBattleDriver);
    // Ok returns "" for a bare "ok" and "FAILED: ..." for a failure, so a comparison with ""
    // catches a failed step.
    if (client.Ok("waitdialog title") != "" ||
        client.Ok("click title " + std::to_string(skarn::client::title_dialog::kNameBox)) != "" ||
        client.Ok("type Pilot") != "") {
        return -1;
    }
    // Start-up, the wait for the title and the typing stay outside the figure. The few passes that
    // the "enter" command takes to answer lie inside it.
    const Clock::time_point start = Clock::now();
    if (client.Ok("enter") != "" || client.Ok("waitscene lobby") != "lobby") {
        return -1;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Frames per second that the client's loop ran over the period.
double FrameRate(LobbyClientProcess& client, std::chrono::milliseconds period) {
    // The two numbers are the count of pump passes and the client's own clock in milliseconds,
    // read in the same pass. Dividing by that clock keeps delays of the pipe or of this thread's
    // sleep out of the rate.
    const std::vector<int> before = Numbers(client.Ok("frames"));
    std::this_thread::sleep_for(period);
    const std::vector<int> after = Numbers(client.Ok("frames"));
    if (before.size() != 2 || after.size() != 2 || after[1] == before[1]) {
        return -1;
    }
    // For example, 180 passes over 3000 ms give 1000.0 * 180 / 3000 = 60.0.
    return 1000.0 * (after[0] - before[0]) / (after[1] - before[1]);
}

// The order matters: the running link is measured first, then the stall begins and is measured
// while the client still waits for the server. The later figures need the disconnect box to have
// come up.
void ReportStall() {
    ServerProcess server;
    LinkProxy proxy(server.Port(), 75ms, 10ms);
    LobbyClientProcess client(proxy.Port(), {}, kBattleDriver);
    skarn::test::Login(client, "Pilot");
    skarn::test::CreateArena(client, true);
    skarn::test::Enter(client, skarn::client::channel_dialogs::kTeamButtons[0], {});
    std::printf("battle frame rate, link running:          %.1f fps\n", FrameRate(client, 3s));
    proxy.Stall(true);
    std::printf("battle frame rate, first 3 s of a stall:  %.1f fps\n", FrameRate(client, 3s));
    // An empty answer means that the box came up; otherwise the failure text itself is printed in
    // its place.
    const std::string box = client.Ok("waitdialog box");
    std::printf("disconnect box after the link time-out:   %s\n", box.empty() ? "shown" : box.c_str());
    std::printf("frame rate with the disconnect box open:  %.1f fps\n", FrameRate(client, 2s));
    const std::vector<int> stats = Numbers(client.Ok("netstats"));
    if (stats.size() == 2) {
        std::printf("silence when the client gave up:          %d ms\n", stats[1]);
        std::printf("frame-loop waits for the network:         %d\n", stats[0]);
    }
    proxy.Stall(false);
}

}  // namespace

int main() {
    std::printf("login time (Enter in the name box to the lobby), median of %d runs:\n", kLoginRuns);
    for (const auto oneWay : {0ms, 75ms, 150ms, 300ms}) {
        std::vector<double> runs;
        for (int run = 0; run < kLoginRuns; ++run) {
            runs.push_back(LoginMilliseconds(oneWay));
        }
        // A failed run stays in as -1 and sorts to the front: 820, -1 and 800 become -1, 800, 820
        // with the median 800, and the list of runs shows the failure. Two failures make the
        // median itself -1.
        std::sort(runs.begin(), runs.end());
        std::printf("  %3lld ms one way: %6.0f ms  (runs:", static_cast<long long>(oneWay.count()),
                    runs[kLoginRuns / 2]);
        for (double run : runs) {
            std::printf(" %.0f", run);
        }
        std::printf(")\n");
    }
    ReportStall();
    return 0;
}
