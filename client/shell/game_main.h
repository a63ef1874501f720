#pragma once

#include "client/shell/scene.h"

namespace skarn::client {

// The two entry points the engine calls: GameInit configures the engine before the window exists,
// GameMain runs the frame loop once the devices are up and returns after releasing everything.

inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;
inline constexpr int kFramesPerSecond = 60;

void GameInit();
void GameMain();

// One frame of the loop after the pump: present, clear depth, input, frame time, update, draw,
// scene switch.
void RunFrame();

}  // namespace skarn::client
