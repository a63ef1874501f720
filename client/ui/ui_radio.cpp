/*
 * Lets several image buttons make up one choice through an integer that they share. A click writes
 * the button's own value into it, and drawing compares the two again, so the button chosen before
 * loses its mark without being told. The label's atlas cell belongs to the button from
 * construction to destruction.
 */
#include "client/ui/ui_radio.h"

#include "client/battle/label_atlas.h"
#include "client/ui/ui_draw.h"
#include "client/ui/ui_resources.h"
#include "engine/input/input.h"

namespace skarn::client {

using engine::CInput;

namespace {

constexpr int kLabelOffsetX = 20;
constexpr int kLabelOffsetY = 2;

}  // namespace

UIRadio::UIRadio(UI* parent, int x, int y, int value, int* target, const char* text, int srcX, int srcY,
                 int width, int height)
    : UI(parent, x, y, width, height),
      value(value),
      target(target),
      srcX(srcX),
      srcY(srcY),
      label(AddUiLabel(text, ui_draw::kBlack)) {}

UIRadio::~UIRadio() {
    RemoveUiLabel(label);
}

void UIRadio::Update() {
    if (!visible) {
        return;
    }
    if (ContainsCursor() && LeftButton(CInput::kPressed)) {
        *target = value;
        state = 1;
    } else {
        state = 0;
    }
}

void UIRadio::Draw() const {
    if (!visible) {
        return;
    }
    const int hover = ContainsCursor() ? 1 : 0;
    const int selected = Selected() ? 1 : 0;
    const int left = AbsoluteX();
    const int top = AbsoluteY();
    // The third argument picks the picture's variant: 0 plain, 1 under the cursor, 2 selected, 3
    // both. A selected button under the cursor gives 1 + 2 * 1 = 3.
    ui_draw::QueueImage(srcX, srcY, hover + 2 * selected, left, top, width, height);
    DrawUiLabel(left + kLabelOffsetX, top + kLabelOffsetY, label, LabelAtlas::kAlignLeft);
}

}  // namespace skarn::client
