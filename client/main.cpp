#include <algorithm>

#include "client/shell/game_main.h"
#include "engine/app/application.h"

namespace {

constexpr int kUsageStatus = 2;

}  // namespace

int main(int argc, char** argv) {
    if (!ApplyCommandLine(argc, argv)) {
        return kUsageStatus;
    }
    const int status = CApplication::Run(nullptr, GameInit, GameMain);
    return std::max(status, LaunchStatus());
}
