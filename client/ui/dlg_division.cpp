/*
 * Asks for a ship count and sends it as a split request. The panel starts hidden and gets no
 * updates until other code sets visible; from then on it holds the keyboard focus until the entry
 * is finished, when it resets itself for the next use. The prompt's label lives in the shared UI
 * atlas from construction to destruction.
 */
#include "client/ui/dlg_division.h"

#include <algorithm>
#include <cstdlib>

#include "client/battle/battle_state.h"
#include "client/battle/label_atlas.h"
#include "client/battle/order_messages.h"
#include "client/shell/net_client.h"
#include "client/shell/scene.h"
#include "client/ui/ui_draw.h"
#include "client/ui/ui_resources.h"
#include "common/text/text_table.h"

namespace skarn::client {

namespace {

constexpr int kBoxX = 20;
constexpr int kBoxY = 26;
constexpr int kBoxWidth = 140;
constexpr int kPromptX = 20;
constexpr int kPromptY = 12;

// The leading decimal number, 0 when there is none; five bytes cannot overflow it.
int LeadingNumber(const char* text) {
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

}  // namespace

DlgDivision::DlgDivision(int x, int y)
    : UIDialog(x, y, kWidth, kHeight),
      numberBox(this, kBoxX, kBoxY, kBoxWidth, kNumberBytes, false),
      promptLabel(AddUiLabel(skarn::text::kDivisionPrompt.c_str(), ui_draw::kBlack)) {
    visible = false;
}

DlgDivision::~DlgDivision() {
    RemoveUiLabel(promptLabel);
}

void DlgDivision::UpdateContents() {
    numberBox.SetFocus(true);
    numberBox.Update();
    if (numberBox.state != 1) {
        return;
    }
    const int ships = LeadingNumber(numberBox.Text());
    // An entry of 40 asks for 100 ships, 2500 is sent as it is, and 70000 becomes 65535. Zero, a
    // negative number or text without a leading number sends nothing but still closes the panel.
    if (ships >= kMinimumSplit) {
        // Five digits can exceed the message's count field, which would wrap to a smaller split.
        battle::SendSplit(Battle(), std::min(ships, kMaximumSplit));
    } else if (ships > 0) {
        battle::SendSplit(Battle(), kMinimumSplit);
    }
    numberBox.Clear();
    // Focus has to be given up here, since a hidden panel gets no further update in which to do
    // it.
    numberBox.SetFocus(false);
    visible = false;
}

void DlgDivision::DrawContents() {
    DrawUiLabel(x + kPromptX, y + kPromptY, promptLabel, LabelAtlas::kAlignLeft);
    numberBox.Draw();
}

}  // namespace skarn::client
