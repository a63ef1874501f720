#pragma once

// The connection dialog of the title scene as data: its controls, the logo it is painted with and
// the two labels painted on the logo.

#include <string_view>

#include "engine/dialog/dialog_template.h"

namespace skarn::client {

namespace dialog = engine::dialog;

namespace title_dialog {

inline constexpr int kConnectButton = 1;
inline constexpr int kCancelButton = 2;
inline constexpr int kReplayButton = 3;
inline constexpr int kServerList = 1001;
inline constexpr int kNameBox = 1002;

inline constexpr char kLogoBitmap[] = "img/tlogo.bmp";
inline constexpr unsigned kMaxNameBytes = 18;

dialog::DialogTemplate Template();

// A name the login can carry: 1 to 18 bytes, a double-byte character counting two.
bool IsAcceptableName(std::string_view name);

}  // namespace title_dialog

}  // namespace skarn::client
