#pragma once

// The lobby dialog as data: six channel boxes in two rows of three, the member list with the lobby
// head count, the chat log and chat input, and the save and back buttons.

#include <string>

#include "engine/dialog/dialog_template.h"

namespace skarn::client {

namespace dialog = engine::dialog;

namespace lobby_dialog {

inline constexpr int kMemberList = 1005;
inline constexpr int kHeadCount = 1095;
inline constexpr int kChatLog = 1003;
inline constexpr int kChatInput = 1004;
inline constexpr int kSaveChatLog = 1019;
inline constexpr int kBackToTitle = 1020;

inline constexpr int kMemberRows = 128;
// The chat input gives at most this many bytes to a message.
inline constexpr size_t kChatInputBytes = 511;

constexpr int GroupBox(int channel) {
    return 1008 + channel;
}
constexpr int TeamLabel(int channel, int team) {
    return 1021 + 6 * channel + team;
}
constexpr int MemberCount(int channel, int team) {
    return 1071 + 4 * channel + team;
}
constexpr int CreateButton(int channel) {
    return 1025 + 6 * channel;
}
constexpr int EnterButton(int channel) {
    return 1026 + 6 * channel;
}

// "CH1" .. "CH6": a free channel's group box; an existing one adds a space and its name.
std::string FreeChannelText(int channel);

dialog::DialogTemplate Template();

}  // namespace lobby_dialog

}  // namespace skarn::client
