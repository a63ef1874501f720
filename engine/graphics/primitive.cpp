/*
 * Turns lines, boxes, discs and rings into coloured vertices in screen pixels and hands each shape
 * to the device in one call; without a device nothing is drawn. Begin sets up the render state the
 * shapes rely on, and End has to follow the drawing, because a subtractive run keeps the screen
 * inverted in between. FillCircle and CircleSpans share one row generator, as Ring and RingPoints
 * share one point function. The subtractive flag and the scratch vectors are static, so all
 * callers share them.
 */
#include "engine/graphics/primitive.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/math/cmath.h"
#include "engine/app/application.h"
#include "engine/graphics/gl_device.h"
#include "engine/graphics/graphics.h"

namespace skarn::engine {

namespace {

using skarn::engine::ColourVertex;
using skarn::engine::GlDevice;

// Set by Begin for the subtractive mode; tells End that the screen still has to be inverted back.
bool subtractiveRun = false;

void DrawColoured(GLenum primitive, const ColourVertex* vertices, int count) {
    if (GlDevice* device = GlDevice::Get()) {
        device->DrawVertices(primitive, vertices, count, 0);
    }
}

// A white quad over the whole screen in the invert mode.
void InvertScreen() {
    int width = 0;
    int height = 0;
    CApplication::GetScreenSize(&width, &height);
    CGraphics::SetBlendMode(kBlendInvert);
    // On a screen 800 wide the quad runs from -0.5 to 799.5, which covers columns 0 to 799 when
    // pixel centres lie on whole coordinates.
    const auto right = static_cast<float>(width) - 0.5f;
    const auto bottom = static_cast<float>(height) - 0.5f;
    const ColourVertex quad[4] = {
        {-0.5f, -0.5f, 0.0f, 1.0f, 0xFFFFFFFF},
        {right, -0.5f, 0.0f, 1.0f, 0xFFFFFFFF},
        {right, bottom, 0.0f, 1.0f, 0xFFFFFFFF},
        {-0.5f, bottom, 0.0f, 1.0f, 0xFFFFFFFF},
    };
    DrawColoured(GL_TRIANGLE_FAN, quad, 4);
}

}  // namespace

void CPrimitive::Begin(int blendMode) {
    CGraphics::SetRenderState(RenderState::kDepthEnable, 0);
    CGraphics::SetRenderState(RenderState::kDepthWriteEnable, 0);
    CGraphics::SetRenderState(RenderState::kAlphaTestEnable, 0);
    CGraphics::SetRenderState(RenderState::kLighting, 0);
    CGraphics::SetRenderState(RenderState::kFogEnable, 0);
    CGraphics::SetRenderState(RenderState::kCullMode, CullMode::kNone);
    CGraphics::SetFillMode(3);
    for (int stage = 0; stage < CGraphics::kTextureStages; ++stage) {
        CGraphics::SetTexture(nullptr, stage);
    }
    if (blendMode == kBlendSubtractive) {
        // Subtraction is made from addition between two inversions. A screen value of 0.75 becomes
        // 0.25, drawing 0.25 raises it to 0.5, and the inversion in End leaves 0.5, which is 0.75
        // - 0.25. The additive mode must be set after InvertScreen, which selects the invert mode
        // for its own quad.
        InvertScreen();
        CGraphics::SetBlendMode(kBlendAdditiveAlpha);
        subtractiveRun = true;
        return;
    }
    CGraphics::SetBlendMode(blendMode);
}

void CPrimitive::End() {
    if (!subtractiveRun) {
        return;
    }
    subtractiveRun = false;
    // Drawing since Begin may have bound textures, and the inverting quad has to be plain white.
    // The invert mode stays selected afterwards, so the next drawing must choose its own.
    for (int stage = 0; stage < CGraphics::kTextureStages; ++stage) {
        CGraphics::SetTexture(nullptr, stage);
    }
    InvertScreen();
}

void CPrimitive::Line(float x1, float y1, float x2, float y2, uint32_t colour) {
    const ColourVertex line[2] = {{x1, y1, 0.0f, 1.0f, colour}, {x2, y2, 0.0f, 1.0f, colour}};
    DrawColoured(GL_LINE_STRIP, line, 2);
}

void CPrimitive::Box(const Rect& rectangle, uint32_t colour) {
    const auto left = static_cast<float>(rectangle.left);
    const auto top = static_cast<float>(rectangle.top);
    const auto right = static_cast<float>(rectangle.right);
    const auto bottom = static_cast<float>(rectangle.bottom);
    // The fifth vertex repeats the first, because a line strip does not close itself.
    const ColourVertex outline[5] = {
        {left, top, 0.0f, 1.0f, colour},     {right, top, 0.0f, 1.0f, colour},
        {right, bottom, 0.0f, 1.0f, colour}, {left, bottom, 0.0f, 1.0f, colour},
        {left, top, 0.0f, 1.0f, colour},
    };
    DrawColoured(GL_LINE_STRIP, outline, 5);
}

void CPrimitive::FillBox(const Rect& rectangle, uint32_t colour) {
    // The half-pixel shift makes right and bottom exclusive: 10 to 20 becomes 9.5 to 19.5, which
    // holds the whole coordinates 10 to 19.
    const auto left = static_cast<float>(rectangle.left) - 0.5f;
    const auto top = static_cast<float>(rectangle.top) - 0.5f;
    const auto right = static_cast<float>(rectangle.right) - 0.5f;
    const auto bottom = static_cast<float>(rectangle.bottom) - 0.5f;
    const ColourVertex quad[4] = {
        {left, top, 0.0f, 1.0f, colour},
        {right, top, 0.0f, 1.0f, colour},
        {right, bottom, 0.0f, 1.0f, colour},
        {left, bottom, 0.0f, 1.0f, colour},
    };
    DrawColoured(GL_TRIANGLE_FAN, quad, 4);
}

namespace {

// Calls emit(span) for the rows of a disc by the midpoint method, top to bottom, rows outside
// 0..screenHeight - 1 left out. halfWidths is scratch that keeps its room between discs.
template <typename Emit>
void ForEachCircleSpan(int centreX, int centreY, int radius, int factorX, int factorY, int screenHeight,
                       std::vector<int>& halfWidths, Emit&& emit) {
    const int reach = std::max(radius, 0);
    // Widest half-width found for each row offset -reach..reach; -1 marks a row not reached.
    halfWidths.assign(2 * static_cast<size_t>(reach) + 1, -1);
    // The octants can reach the same row several times with different widths; keeping the widest
    // yields one span per row.
    const auto widen = [&](int dy, int halfWidth) {
        int& widest = halfWidths[static_cast<size_t>(dy + reach)];
        widest = std::max(widest, halfWidth);
    };
    int x = 0;
    int y = reach;
    int decision = 1 - y;
    // Walks one octant and mirrors it into the other seven. For radius 3 it visits (0, 3), (1, 3)
    // and (2, 2), which gives half-widths 1, 2, 3, 3, 3, 2, 1 from the top row to the bottom. A
    // negative decision means the midpoint lies inside the circle, so y stays; otherwise y steps
    // inwards.
    while (x <= y) {
        widen(y, x);
        widen(-y, x);
        widen(x, y);
        widen(-x, y);
        if (decision < 0) {
            decision += 2 * x + 3;
        } else {
            decision += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
    // Rows that a vertical factor of 0 lays on one another merge into one span.
    CircleSpan pending{};
    bool anyPending = false;
    const auto add = [&](int dy) {
        const int halfWidth = halfWidths[static_cast<size_t>(dy + reach)];
        // The factors stretch the disc about its centre. A vertical factor of 2 places the rows
        // two lines apart and leaves the lines between them out.
        const int row = centreY + dy * factorY;
        if (halfWidth < 0 || row < 0 || row >= screenHeight) {
            return;
        }
        const int left = centreX - halfWidth * factorX;
        const int right = centreX + halfWidth * factorX;
        // Rows come in order, so equal ones follow each other and one pending span is enough.
        // Emitting them separately would blend a translucent colour several times over the same
        // pixels.
        if (anyPending && pending.y == row) {
            pending.left = std::min(pending.left, left);
            pending.right = std::max(pending.right, right);
            return;
        }
        if (anyPending) {
            emit(pending);
        }
        pending = CircleSpan{row, left, right};
        anyPending = true;
    };
    // Rows top to bottom whatever the sign of the vertical factor.
    if (factorY >= 0) {
        for (int dy = -reach; dy <= reach; ++dy) {
            add(dy);
        }
    } else {
        for (int dy = reach; dy >= -reach; --dy) {
            add(dy);
        }
    }
    // The last span is still held back when the rows end.
    if (anyPending) {
        emit(pending);
    }
}

// Scratch of the shapes, kept between calls so a steady frame allocates nothing.
struct ShapeScratch {
    std::vector<int> halfWidths;
    std::vector<ColourVertex> vertices;
};

ShapeScratch& Scratch() {
    // One instance serves every disc, so an emit callback must not start another disc: that would
    // overwrite the half-widths still being read.
    static ShapeScratch scratch;
    return scratch;
}

// The ring's point at a step: even indexes on the inner circle, odd on the outer, clamped to the
// map square.
void RingPoint(float centreX, float centreY, float innerRadius, float outerRadius, int index, float& x,
               float& y) {
    // Integer division gives both points of a pair the same angle: indexes 6 and 7 both use step
    // 3. The last pair, 64 and 65, uses step 32 and closes the ring.
    const AngleUnit angle = index / 2 * (CMath::kFullTurn / kRingSteps);
    const float radius = index % 2 == 0 ? innerRadius : outerRadius;
    // Each coordinate is clamped by itself, so a ring crossing the border is flattened against it:
    // an x of 600 becomes 514 while y keeps its value.
    x = std::clamp(centreX + radius * CMath::Cos(angle), kRingClampLow, kRingClampHigh);
    y = std::clamp(centreY + radius * CMath::Sin(angle), kRingClampLow, kRingClampHigh);
}

// One pair more than there are steps, 66 points in all, so that the strip returns to its start.
constexpr int kRingPoints = 2 * (kRingSteps + 1);

}  // namespace

std::vector<CircleSpan> CPrimitive::CircleSpans(int centreX, int centreY, int radius, int factorX,
                                                int factorY, int screenHeight) {
    std::vector<CircleSpan> spans;
    ForEachCircleSpan(centreX, centreY, radius, factorX, factorY, screenHeight, Scratch().halfWidths,
                      [&](const CircleSpan& span) { spans.push_back(span); });
    return spans;
}

void CPrimitive::FillCircle(int centreX, int centreY, int radius, int factorX, int factorY, uint32_t colour) {
    int height = 0;
    CApplication::GetScreenSize(nullptr, &height);
    ShapeScratch& scratch = Scratch();
    scratch.vertices.clear();
    // Each row a line from its left to its right end: the driver sets lines up more cheaply than
    // the two triangles of a row, and discs in a row are still gathered into one call.
    ForEachCircleSpan(centreX, centreY, radius, factorX, factorY, height, scratch.halfWidths,
                      [&](const CircleSpan& span) {
                          const auto y = static_cast<float>(span.y);
                          scratch.vertices.push_back({static_cast<float>(span.left), y, 0.0f, 1.0f, colour});
                          scratch.vertices.push_back({static_cast<float>(span.right), y, 0.0f, 1.0f, colour});
                      });
    DrawColoured(GL_LINES, scratch.vertices.data(), static_cast<int>(scratch.vertices.size()));
}

std::vector<float> CPrimitive::RingPoints(float centreX, float centreY, float innerRadius,
                                          float outerRadius) {
    // Two floats per point: point 5 has its x at 10 and its y at 11.
    std::vector<float> points(2 * kRingPoints);
    for (int index = 0; index < kRingPoints; ++index) {
        RingPoint(centreX, centreY, innerRadius, outerRadius, index, points[2 * index],
                  points[2 * index + 1]);
    }
    return points;
}

void CPrimitive::Ring(float centreX, float centreY, float innerRadius, float outerRadius, uint32_t colour) {
    std::array<ColourVertex, kRingPoints> strip;
    for (int index = 0; index < kRingPoints; ++index) {
        ColourVertex& vertex = strip[static_cast<size_t>(index)];
        RingPoint(centreX, centreY, innerRadius, outerRadius, index, vertex.x, vertex.y);
        vertex.z = 0.0f;
        vertex.rhw = 1.0f;
        vertex.colour = colour;
    }
    DrawColoured(GL_TRIANGLE_STRIP, strip.data(), kRingPoints);
}

}  // namespace skarn::engine
