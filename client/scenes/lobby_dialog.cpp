/*
 * Builds the lobby dialog as a template: a grid of channel boxes, then the member list, head
 * count, chat controls and two buttons. Template calls AddChannelBox once per channel, which works
 * out the box's place from the channel number and takes ids from the helpers keyed by channel and
 * team. The result shows every channel as free, with empty team rows.
 */
#include "client/scenes/lobby_dialog.h"

#include <string>

#include "client/shell/game_main.h"
#include "common/protocol/opcodes.h"
#include "common/text/text_table.h"

namespace skarn::client {

namespace lobby_dialog {

namespace {

// The channel boxes fill the area above the chat log, right of the member list.
constexpr int kChannelAreaLeft = 91;
constexpr int kChannelColumns = 3;
constexpr int kChannelBoxWidth = 143;
constexpr int kChannelBoxHeight = 50;

// Channels fill the grid row by row: channel 4 is in column 1 of row 1, so its box starts at 91 +
// 143 = 234 and 50.
void AddChannelBox(dialog::DialogTemplate& layout, int channel) {
    using dialog::ControlKind;
    const int left = kChannelAreaLeft + (channel % kChannelColumns) * kChannelBoxWidth;
    const int top = (channel / kChannelColumns) * kChannelBoxHeight;
    auto& controls = layout.controls;
    // Slightly smaller than its grid cell, which leaves a gap of 2 units beside the box and 1
    // below it.
    controls.push_back({GroupBox(channel), ControlKind::kGroup, left, top, kChannelBoxWidth - 2,
                        kChannelBoxHeight - 1, FreeChannelText(channel), 0});
    for (int team = 0; team < skarn::protocol::kTeams; ++team) {
        // The first 9 units are left to the group caption; team 3 starts 36 below the top and ends
        // at 45, inside the box height of 49.
        const int row = top + 9 + 9 * team;
        controls.push_back({TeamLabel(channel, team), ControlKind::kStatic, left + 5, row, 80, 9, "", 0});
        controls.push_back({MemberCount(channel, team), ControlKind::kStatic, left + 86, row, 12, 9, "",
                            dialog::kAlignRight});
    }
    controls.push_back({CreateButton(channel), ControlKind::kButton, left + 103, top + 12, 34, 14,
                        skarn::text::kCreate.Cp932(), 0});
    // Starts hidden because a free channel can be created but not entered; both buttons exist from
    // the start, so switching a box over is a matter of visibility.
    controls.push_back({EnterButton(channel), ControlKind::kButton, left + 103, top + 30, 34, 14,
                        skarn::text::kEnter.Cp932(), dialog::kHidden});
}

}  // namespace

std::string FreeChannelText(int channel) {
    // Channels count from 0 inside the program and from 1 on screen: channel 0 reads "CH1".
    return "CH" + std::to_string(channel + 1);
}

dialog::DialogTemplate Template() {
    namespace text = skarn::text;
    using dialog::ControlKind;
    dialog::DialogTemplate layout;
    layout.caption = kClientTitle;
    layout.width = 522;
    layout.height = 305;
    for (int channel = 0; channel < skarn::protocol::kChannels; ++channel) {
        AddChannelBox(layout, channel);
    }
    auto& controls = layout.controls;
    controls.push_back({kMemberList, ControlKind::kList, 0, 0, 89, 250, "", 0});
    controls.push_back({kHeadCount, ControlKind::kStatic, 0, 250, 89, 12, text::kLobbyCountZero.Cp932(),
                        dialog::kAlignCentre});
    // The log begins at 100, which leaves room above it for two rows of boxes 50 high, six
    // channels at three per row.
    controls.push_back({kChatLog, ControlKind::kEdit, 91, 100, 430, 150, "",
                        dialog::kMultiLine | dialog::kReadOnly | dialog::kWhiteBackground});
    controls.push_back({kChatInput, ControlKind::kEdit, 91, 250, 430, 55, "", dialog::kMultiLine});
    controls.push_back({kSaveChatLog, ControlKind::kButton, 5, 272, 80, 12, text::kSaveChatLog.Cp932(), 0});
    controls.push_back({kBackToTitle, ControlKind::kButton, 5, 287, 79, 12, text::kBackToTitle.Cp932(), 0});
    return layout;
}

}  // namespace lobby_dialog

}  // namespace skarn::client
