#pragma once

// Immediate untextured 2D drawing in screen pixels.

#include <cstdint>
#include <vector>

#include "engine/graphics/quad_batch.h"

namespace skarn::engine {

// One row of a filled disc: pixels from left towards right.
struct CircleSpan {
    int y;
    int left;
    int right;
};

// The square the rings of the battle map are held to.
constexpr float kRingClampLow = 2.0f;
constexpr float kRingClampHigh = 514.0f;
constexpr int kRingSteps = 32;

class CPrimitive {
public:
    // Depth, alpha test, culling and textures off, solid fill, then the blend mode; the subtractive
    // mode inverts the colour buffer until End.
    static void Begin(int blendMode);
    static void End();
    static void Line(float x1, float y1, float x2, float y2, uint32_t colour);
    static void Box(const Rect& rectangle, uint32_t colour);
    static void FillBox(const Rect& rectangle, uint32_t colour);
    static void FillCircle(int centreX, int centreY, int radius, int factorX, int factorY, uint32_t colour);
    static void Ring(float centreX, float centreY, float innerRadius, float outerRadius, uint32_t colour);

    // The rows of a disc by the midpoint method, top to bottom, rows outside 0..screen height - 1 left out.
    static std::vector<CircleSpan> CircleSpans(int centreX, int centreY, int radius, int factorX, int factorY,
                                               int screenHeight);
    // The ring's triangle strip: 33 pairs (inner, outer) of (x, y), clamped to the map square.
    static std::vector<float> RingPoints(float centreX, float centreY, float innerRadius, float outerRadius);
};

}  // namespace skarn::engine
