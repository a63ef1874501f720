/*
 * Turns the polled mouse into button states and draws the matching image with a centred label. A
 * click needs both the press and the release inside the button, with armed remembering the press
 * between updates.
 */
#include "client/ui/ui_button.h"

#include "client/battle/label_atlas.h"
#include "client/ui/ui_draw.h"
#include "client/ui/ui_resources.h"
#include "engine/input/input.h"

namespace skarn::client {

using engine::CInput;

namespace {

constexpr int kLabelRaise = 6;

}  // namespace

UIButton::UIButton(UI* parent, int x, int y, const char* text, int srcX, int srcY, int width, int height)
    : UI(parent, x, y, width, height), srcX(srcX), srcY(srcY), label(AddUiLabel(text, ui_draw::kBlack)) {}

UIButton::~UIButton() {
    RemoveUiLabel(label);
}

void UIButton::Update() {
    // Hiding the button drops a press in progress, so it can't become a click after the button
    // reappears.
    if (!visible) {
        armed = false;
        state = kIdle;
        return;
    }
    if (ContainsCursor()) {
        if (LeftButton(CInput::kPressed)) {
            armed = true;
        } else if (LeftButton(CInput::kHeld) && armed) {
            state = kHeldDown;
        } else if (LeftButton(CInput::kReleased) && armed) {
            armed = false;
            state = kClicked;
        } else {
            state = kHover;
        }
        return;
    }
    // Only a release disarms here: dragging out and back with the button still down shows it held
    // again, while letting go outside cancels the click.
    if (LeftButton(CInput::kReleased)) {
        armed = false;
    }
    state = kIdle;
}

void UIButton::Draw() const {
    if (!visible) {
        return;
    }
    const int frame = state == kHeldDown ? 2 : (state == kHover || state == kClicked) ? 1 : 0;
    const int left = AbsoluteX();
    const int top = AbsoluteY();
    ui_draw::QueueImage(srcX, srcY, frame, left, top, width, height);
    // The text moves with the pressed image.
    const int pressedShift = state == kHeldDown ? 1 : 0;
    // At height 20 the label is placed at top + 4, or one pixel lower while held.
    DrawUiLabel(left + width / 2 + pressedShift, top + height / 2 - kLabelRaise + pressedShift, label,
                LabelAtlas::kAlignCentre);
}

}  // namespace skarn::client
