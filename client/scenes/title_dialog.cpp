/*
 * Lays out the connection dialog as data and sets the length rule for the player's name.
 */
#include "client/scenes/title_dialog.h"

#include "client/shell/game_main.h"
#include "common/text/text_table.h"

namespace skarn::client {

namespace title_dialog {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

}  // namespace

dialog::DialogTemplate Template() {
    namespace text = skarn::text;
    using dialog::ControlKind;
    dialog::DialogTemplate layout;
    layout.caption = kClientTitle;
    layout.width = 341;
    layout.height = 197;
    // The logo is the background, and the two labels are painted over it as white and black text
    // rather than being controls.
    layout.backgroundBitmap = kLogoBitmap;
    layout.paintedTexts = {
        {136, 184, text::kServerSelection.Cp932(), kWhite, kBlack},
        {136, 226, text::kYourName.Cp932(), kWhite, kBlack},
    };
    layout.controls = {
        {kConnectButton, ControlKind::kButton, 105, 171, 50, 14, text::kConnect.Cp932(),
         dialog::kDefaultButton},
        {kCancelButton, ControlKind::kButton, 184, 171, 50, 14, text::kCancel.Cp932(),
         dialog::kDefaultButton},
        {kReplayButton, ControlKind::kButton, 263, 171, 50, 14, text::kReplayCaption.Cp932(), 0},
        {kServerList, ControlKind::kCombo, 89, 125, 161, 72, "", 0},
        {kNameBox, ControlKind::kEdit, 89, 151, 161, 13, "", 0},
    };
    return layout;
}

bool IsAcceptableName(std::string_view name) {
    // Bytes are counted, not characters: nine double-byte characters make 18 and pass, a tenth
    // makes 20 and is refused.
    return !name.empty() && name.size() <= kMaxNameBytes;
}

}  // namespace title_dialog

}  // namespace skarn::client
