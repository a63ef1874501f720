#include "client/shell/game_main.h"
#include "common/crash/crash_handler.h"
#include "common/protocol/opcodes.h"
#include "engine/app/application.h"

using skarn::client::GameInit;
using skarn::client::GameMain;
using skarn::engine::CApplication;

int main() {
    skarn::InstallCrashHandler("Skarn", skarn::protocol::kProgramVersion);
    return CApplication::Run(nullptr, GameInit, GameMain);
}
