#pragma once

#include <cstdint>

namespace skarn::client {

// The title and lobby draw nothing of their own; the window behind their dialogs shows this colour,
// where the original shows the desktop behind its hidden main window.
inline constexpr uint32_t kSceneBackdropColour = 0xFF3A6EA5;

}  // namespace skarn::client
