/*
 * Runs the battle's bottom panel by polling its widgets and turning their states into network
 * messages or view settings. The recipient rows are built once, in the constructor, and
 * recipientCodes runs parallel to them so that a selected row gives the code sent with a chat
 * line. The zoom radios are given the address of the battle view's own zoom, so the panel keeps
 * only a snapshot of it, against which ZoomChanged compares.
 */
#include "client/ui/dlg_chat2.h"

#include <algorithm>
#include <string>

#include "assets/sheet_layout.h"
#include "client/battle/battle_state.h"
#include "client/shell/net_client.h"
#include "client/shell/scene.h"
#include "client/ui/ui_draw.h"
#include "common/text/text_table.h"
#include "engine/app/application.h"
#include "engine/input/input.h"

namespace skarn::client {

using engine::kWheelDelta;

namespace {

namespace ui_sheet = skarn::sheet::ui;

constexpr int kListX = 8;
constexpr int kListY = 8;
constexpr int kListWidth = 140;
constexpr int kChatX = 8;
constexpr int kChatY = 30;
constexpr int kChatWidth = 496;
constexpr int kLeaveX = 400;
constexpr int kLeaveY = 52;
constexpr int kZoomX = 192;
constexpr int kLineCountX = 288;
constexpr int kRadioY = 10;
constexpr int kRadioStep = 16;
constexpr uint32_t kEverybodyColour = 0xff000000;

const char* LeaveText() {
    return skarn::text::kLeave.c_str();
}

std::unique_ptr<UIRadio> MakeRadio(UI* parent, int x, int value, int* target,
                                   const skarn::sheet::SheetRect& image) {
    return std::make_unique<UIRadio>(parent, x, kRadioY, value, target, nullptr, image.left, image.top,
                                     image.Width(), image.Height());
}

}  // namespace

DlgChat2::DlgChat2(int x, int y)
    : UIDialog(x, y, kWidth, kHeight),
      recipientList(this, kListX, kListY, kListWidth),
      chatBox(this, kChatX, kChatY, kChatWidth, kChatBytes, true),
      leaveButton(this, kLeaveX, kLeaveY, LeaveText(), ui_sheet::kLeaveButton.left,
                  ui_sheet::kLeaveButton.top, ui_sheet::kLeaveButton.Width(),
                  ui_sheet::kLeaveButton.Height()) {
    AddRecipients();
    BattleView& view = Battle().view;
    for (int k = 0; k < kZoomButtons; ++k) {
        zoomButtons[k] = MakeRadio(this, kZoomX + kRadioStep * k, k + 1, &view.zoom, ui_sheet::ZoomRadio(k));
    }
    for (int k = 0; k < kLineCountButtons; ++k) {
        lineCountButtons[k] = MakeRadio(this, kLineCountX + kRadioStep * k, ui_sheet::kLineCounts[k],
                                        &chatLineCount, ui_sheet::LineCountRadio(k));
    }
    // Set before the snapshot is taken, so ZoomChanged is false until an update or other code
    // alters the zoom.
    view.zoom = kMinZoom;
    zoomAtLastUpdate = view.zoom;
}

DlgChat2::~DlgChat2() = default;

void DlgChat2::AddRecipients() {
    const BattleState& battle = Battle();
    for (int team = 0; team < skarn::sheet::kTeamCount; ++team) {
        const std::string& name = battle.teamNames[team];
        if (!name.empty() && recipientList.AddItem(name.c_str(), skarn::sheet::kTeamColours[team])) {
            // The code goes to the row just added, so unnamed teams leave no gap: with only teams
            // 0 and 2 named, rows 0, 1 and 2 hold codes 0, 2 and 4.
            recipientCodes[recipientList.ItemCount() - 1] = team;
        }
    }
    if (recipientList.AddItem(skarn::text::kToEverybody.c_str(), kEverybodyColour)) {
        recipientCodes[recipientList.ItemCount() - 1] = kEverybody;
    }
    // Preselects the last row, which is "everybody" when that row could be added; max keeps the
    // index at 0 for an empty list.
    recipientList.state = std::max(recipientList.ItemCount() - 1, 0);
}

bool DlgChat2::ZoomChanged() const {
    return Battle().view.zoom != zoomAtLastUpdate;
}

void DlgChat2::UpdateContents() {
    // The list goes first: a click that it consumes is hidden from the widgets below, and a new
    // recipient already applies to a line sent in this same update.
    recipientList.Update();
    chatBox.Update();
    if (chatBox.state == 1 && chatBox.Text()[0] != '\0') {
        // Keeps the index inside recipientCodes whatever the list's state holds.
        const int item = std::clamp(recipientList.state, 0, kMaxRecipients - 1);
        Battle().Net().Send(
            skarn::protocol::Chat{static_cast<uint8_t>(recipientCodes[item]), chatBox.Text()});
        chatBox.Clear();
    }
    leaveButton.Update();
    if (leaveButton.state == UIButton::kClicked) {
        Battle().Net().Send(skarn::protocol::LeaveChannel{});
    }
    int& zoom = Battle().view.zoom;
    // The snapshot must come before the radios and the wheel, the two steps here that can change
    // the zoom; taken later, it would hide their change from ZoomChanged.
    zoomAtLastUpdate = zoom;
    for (auto& button : zoomButtons) {
        button->Update();
    }
    // One notch away from the user reads -120 and shows more of the field.
    zoom = std::clamp(zoom + GameInput().GetWheel() / -kWheelDelta, kMinZoom, kMaxZoom);
    for (auto& button : lineCountButtons) {
        button->Update();
    }
}

void DlgChat2::DrawContents() {
    recipientList.Draw();
    chatBox.Draw();
    leaveButton.Draw();
    for (auto& button : zoomButtons) {
        button->Draw();
    }
    for (auto& button : lineCountButtons) {
        button->Draw();
    }
}

}  // namespace skarn::client
