#pragma once

#include "client/shell/scene.h"

namespace skarn::client {

// The two entry points the engine calls: GameInit configures the engine before the window exists,
// GameMain runs the frame loop once the devices are up and returns after releasing everything.

inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;
inline constexpr int kFramesPerSecond = 60;

enum class CommandLine { kRun, kHelpShown, kRefused };
// Reads the command line before the engine starts: "--replay FILE" plays that file instead of showing
// the title, "--help" prints the usage; kRefused (with the usage on standard error) when an option
// lacks its value.
CommandLine ApplyCommandLine(int argc, const char* const* argv);
// The program's exit status on top of the engine's: 1 when the replay named on the command line was
// refused.
int LaunchStatus();

void GameInit();
void GameMain();

// One frame of the loop after the pump: present, clear depth, input, frame time, update, draw,
// scene switch.
void RunFrame();

}  // namespace skarn::client
