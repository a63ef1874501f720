/*
 * Places elements on the screen by adding up offsets along the parent chain, and tests the mouse
 * against the result.
 */
#include "client/ui/ui.h"

#include "client/shell/scene.h"
#include "engine/input/input.h"

namespace skarn::client {

int UI::AbsoluteX() const {
    return parent == nullptr ? x : x + parent->AbsoluteX();
}

int UI::AbsoluteY() const {
    return parent == nullptr ? y : y + parent->AbsoluteY();
}

bool UI::ContainsCursor() const {
    const CInput& input = GameInput();
    const int left = AbsoluteX();
    const int top = AbsoluteY();
    // Right and bottom edges are exclusive: at left 8 and width 140, columns 8 to 147 count.
    return left <= input.GetMouseX() && input.GetMouseX() < left + width && top <= input.GetMouseY() &&
           input.GetMouseY() < top + height;
}

bool LeftButton(int keyState) {
    return GameInput().Check(CInput::kMouseLeft, keyState);
}

}  // namespace skarn::client
