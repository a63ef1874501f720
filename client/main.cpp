#include "client/shell/game_main.h"
#include "engine/app/application.h"

int main() {
    return CApplication::Run(nullptr, GameInit, GameMain);
}
