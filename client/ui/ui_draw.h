#pragma once

// Colours and drawing steps that the panels and widgets share.

#include <cstdint>

#include "engine/graphics/quad_batch.h"
#include "engine/graphics/render_states.h"

namespace skarn::client {

using engine::Rect;

namespace ui_draw {
inline constexpr uint32_t kPanelFill = 0xffc8c8ff;
inline constexpr uint32_t kOutline = 0xff6464ff;
inline constexpr uint32_t kWhite = 0xffffffff;
inline constexpr uint32_t kBlack = 0xff000000;
inline constexpr uint32_t kUnmodulated = 0xffffffff;
inline constexpr float kDepth = 0.0f;
inline constexpr int kOneStage = 1;

// A filled rectangle with its outline, between CPrimitive::Begin and End.
void FramedBox(const Rect& rectangle, uint32_t fill);
// Queues frame `frame` of a widget image (frames stacked downwards one height apart) of the UI texture
// at the element's absolute rectangle.
void QueueImage(int sourceX, int sourceY, int frame, int x, int y, int width, int height);
}  // namespace ui_draw

}  // namespace skarn::client
