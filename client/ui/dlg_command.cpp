/*
 * Keeps two selections, a command and a fleet, that keys and radio buttons both write. The command
 * and speed buttons share selectedCommand as their target, so they form one group with values 0 to
 * 8, while the fleet buttons use selectedFleet. Each update handles the keys, then the buttons,
 * and finally copies the fleet to the battle orders, where code outside the panel can read it. The
 * command is not copied and is read through the panel itself.
 */
#include "client/ui/dlg_command.h"

#include "assets/sheet_layout.h"
#include "client/battle/battle_state.h"
#include "client/shell/scene.h"
#include "client/ui/dlg_division.h"
#include "client/ui/ui_draw.h"
#include "engine/graphics/texture.h"
#include "engine/input/input.h"
#include "engine/sprite/sprite.h"

namespace skarn::client {

using engine::kBlendAlpha;

namespace {

namespace ui_sheet = skarn::sheet::ui;
namespace logo_sheet = skarn::sheet::logo;

constexpr int kButtonColumn = 16;
constexpr std::array<int, DlgCommand::kCommands> kCommandRows = {36, 60, 112, 136};
constexpr int kSpeedRow = 186;
constexpr int kFleetColumns = 5;
constexpr int kFleetGrid = 16;
constexpr int kFleetTop = 234;
constexpr int kHeaderQuads = 4;
constexpr int kHeaderX = 8;
constexpr std::array<int, DlgCommand::kHeaders> kHeaderRows = {8, 84, 160, 208};

constexpr int kF1 = 0x70;
constexpr int kF10 = 0x79;
// F1..F10 pick fleet n or fleet n + 10.
constexpr int kSecondBank = 10;

// Keys of the left hand with Ctrl, and the command each selects.
struct ControlKey {
    int key;
    int command;
};
constexpr int kShowDivision = -1;
constexpr std::array<ControlKey, 10> kControlKeys = {{
    {CInput::kKeyZ, 0},
    {CInput::kKeyX, 1},
    {CInput::kKeyC, 2},
    {CInput::kKeyV, 3},
    {CInput::kKeyDigit1, kShowDivision},
    {CInput::kKeyA, 4},
    {CInput::kKeyS, 5},
    {CInput::kKeyD, 6},
    {CInput::kKeyF, 7},
    {CInput::kKeyQ, 8},
}};

std::unique_ptr<UIRadio> MakeRadio(UI* parent, int x, int y, int value, int* target,
                                   const skarn::sheet::SheetRect& image) {
    return std::make_unique<UIRadio>(parent, x, y, value, target, nullptr, image.left, image.top,
                                     image.Width(), image.Height());
}

}  // namespace

DlgCommand::DlgCommand(int x, int y, DlgDivision* divisionPanel, CTexture* logoTexture)
    : UIDialog(x, y, kWidth, kHeight),
      divisionPanel(divisionPanel),
      headerBatch(CSprite::Create(kHeaderQuads, ui_draw::kOneStage, kBlendAlpha)) {
    frameless = true;
    for (int k = 0; k < kCommands; ++k) {
        commandButtons[k] =
            MakeRadio(this, kButtonColumn, kCommandRows[k], k, &selectedCommand, ui_sheet::Command(k));
    }
    // Speeds continue the command numbering: buttons 0 to 4 select commands 4 to 8, the same
    // values that Ctrl with A, S, D, F and Q gives.
    for (int k = 0; k < kSpeeds; ++k) {
        speedButtons[k] = MakeRadio(this, kButtonColumn + kFleetGrid * k, kSpeedRow, kFirstSpeedCommand + k,
                                    &selectedCommand, ui_sheet::Number(k));
    }
    // Fleets fill rows of five on a 16-pixel grid: fleet 7 is in column 7 % 5 + 1 = 3 and row 7 /
    // 5 = 1, which gives x 48 and y 250. Only fleet 0 shows until SetFleetAvailable reveals
    // others.
    for (int j = 0; j < kFleets; ++j) {
        fleetButtons[j] =
            MakeRadio(this, (j % kFleetColumns + 1) * kFleetGrid, j / kFleetColumns * kFleetGrid + kFleetTop,
                      j, &selectedFleet, ui_sheet::Number(j));
        fleetButtons[j]->visible = j == 0;
    }
    if (logoTexture != nullptr) {
        headerBatch->SetTexture(logoTexture, 0);
    }
    // Gives the orders a valid fleet before the first update.
    PublishSelection();
}

DlgCommand::~DlgCommand() {
    // The batch is held by a raw pointer, so the reference from Create has to be given back here.
    headerBatch->Release();
}

void DlgCommand::SetFleetAvailable(int fleet, bool available) {
    if (fleet >= 0 && fleet < kFleets) {
        fleetButtons[fleet]->visible = available;
    }
}

void DlgCommand::HandleControlKeys() {
    const CInput& input = GameInput();
    // Down this frame, whether it went down now or earlier; the right Ctrl key is not polled.
    if (input.IsConsumed() || (input.GetKeyState(CInput::kKeyLeftControl) & CInput::kPressed) == 0) {
        return;
    }
    // The first pressed key in table order wins and ends the search, so one update carries out at
    // most one shortcut: with Z and X pressed together, command 0 is chosen. Showing the split
    // panel leaves the selected command alone.
    for (const ControlKey& control : kControlKeys) {
        if (!input.Check(control.key, CInput::kPressed)) {
            continue;
        }
        if (control.command == kShowDivision) {
            if (divisionPanel != nullptr) {
                divisionPanel->visible = true;
            }
        } else {
            selectedCommand = control.command;
        }
        return;
    }
}

void DlgCommand::HandleFunctionKey() {
    const int key = GameInput().GetLastKey();
    // The accepted keys give fleets 0 to 9, so even after the second bank is added the index stays
    // at 19 or below, inside fleetButtons.
    if (key < kF1 || key > kF10) {
        return;
    }
    // Pressing the same key again moves between fleet n and fleet n + 10.
    int fleet = key - kF1;
    if (fleet == selectedFleet) {
        fleet += kSecondBank;
    }
    // A hidden fleet can't be selected. F3 means fleet 2, or 12 if 2 is already selected; if 12 is
    // hidden the selection stays at 2. If 2 is the hidden one and 12 is visible, the first press
    // goes straight to 12.
    if (fleetButtons[fleet]->visible) {
        selectedFleet = fleet;
    } else if (fleet < kSecondBank && fleetButtons[fleet + kSecondBank]->visible) {
        selectedFleet = fleet + kSecondBank;
    }
}

void DlgCommand::UpdateContents() {
    // Keys come before the buttons, so a button that changes the same selection in this update has
    // the last word. Publishing must stay last to pass on the final result.
    HandleControlKeys();
    HandleFunctionKey();
    for (auto& button : commandButtons) {
        button->Update();
    }
    for (auto& button : speedButtons) {
        button->Update();
    }
    for (auto& button : fleetButtons) {
        button->Update();
    }
    PublishSelection();
}

void DlgCommand::PublishSelection() const {
    Battle().orders.selectedFleet = selectedFleet;
}

void DlgCommand::DrawContents() {
    // The headers use the panel's own batch because they come from another texture. It is rendered
    // at once, while images queued on the shared batch wait until UIDialog::Draw renders them,
    // after this method returns.
    headerBatch->Reset();
    for (int k = 0; k < kHeaders; ++k) {
        const skarn::sheet::SheetRect header = logo_sheet::Header(k);
        const Rect source{header.left, header.top, header.right, header.bottom};
        const int left = x + kHeaderX;
        const int top = y + kHeaderRows[k];
        headerBatch->DrawRect(Rect{left, top, left + header.Width(), top + header.Height()}, ui_draw::kDepth,
                              &source, ui_draw::kUnmodulated, ui_draw::kOneStage);
    }
    headerBatch->Render();
    for (auto& button : commandButtons) {
        button->Draw();
    }
    for (auto& button : speedButtons) {
        button->Draw();
    }
    for (auto& button : fleetButtons) {
        button->Draw();
    }
}

}  // namespace skarn::client
