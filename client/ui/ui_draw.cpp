/*
 * Supplies the box and image steps that widgets build on.
 */
#include "client/ui/ui_draw.h"

#include "client/ui/ui_resources.h"
#include "engine/graphics/primitive.h"
#include "engine/sprite/sprite.h"

namespace skarn::client {

using engine::CPrimitive;

namespace ui_draw {

void FramedBox(const Rect& rectangle, uint32_t fill) {
    CPrimitive::FillBox(rectangle, fill);
    // Drawn after the fill, which would otherwise cover the outline.
    CPrimitive::Box(rectangle, kOutline);
}

void QueueImage(int sourceX, int sourceY, int frame, int x, int y, int width, int height) {
    if (uiSprite == nullptr) {
        return;
    }
    // With sourceY 40 and height 20, frame 2 covers source rows 80 to 99.
    const int top = sourceY + frame * height;
    const Rect source{sourceX, top, sourceX + width, top + height};
    uiSprite->DrawRect(Rect{x, y, x + width, y + height}, kDepth, &source, kUnmodulated, kOneStage);
}

}  // namespace ui_draw

}  // namespace skarn::client
