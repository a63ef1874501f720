#include "client/shell/game_main.h"
#include "engine/app/application.h"

using skarn::client::GameInit;
using skarn::client::GameMain;
using skarn::engine::CApplication;

int main() {
    return CApplication::Run(nullptr, GameInit, GameMain);
}
