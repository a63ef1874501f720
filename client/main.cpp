/*
 * Starts the client: the crash handler is installed first so that it covers the rest, then the
 * command line may end the run early, and otherwise the application runs the game's callbacks.
 */
#include <algorithm>

#include "client/shell/game_main.h"
#include "common/crash/crash_handler.h"
#include "common/protocol/opcodes.h"
#include "engine/app/application.h"

using skarn::client::ApplyCommandLine;
using skarn::client::CommandLine;
using skarn::client::GameInit;
using skarn::client::GameMain;
using skarn::client::LaunchStatus;
using skarn::engine::CApplication;

namespace {

constexpr int kUsageStatus = 2;

}  // namespace

int main(int argc, char** argv) {
    skarn::InstallCrashHandler("Skarn", skarn::protocol::kProgramVersion);
    switch (ApplyCommandLine(argc, argv)) {
        case CommandLine::kHelpShown:
            return 0;
        case CommandLine::kRefused:
            return kUsageStatus;
        case CommandLine::kRun:
            break;
    }
    const int status = CApplication::Run(nullptr, GameInit, GameMain);
    // A positive launch status still becomes the exit status when the run itself returns 0.
    return std::max(status, LaunchStatus());
}
