#include "engine/graphics/primitive.h"

#include <algorithm>
#include <vector>

#include "common/math/cmath.h"
#include "engine/app/application.h"
#include "engine/graphics/gl_device.h"
#include "engine/graphics/graphics.h"

namespace skarn::engine {

namespace {

using skarn::engine::ColourVertex;
using skarn::engine::GlDevice;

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
    const ColourVertex outline[5] = {
        {left, top, 0.0f, 1.0f, colour},     {right, top, 0.0f, 1.0f, colour},
        {right, bottom, 0.0f, 1.0f, colour}, {left, bottom, 0.0f, 1.0f, colour},
        {left, top, 0.0f, 1.0f, colour},
    };
    DrawColoured(GL_LINE_STRIP, outline, 5);
}

void CPrimitive::FillBox(const Rect& rectangle, uint32_t colour) {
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

std::vector<CircleSpan> CPrimitive::CircleSpans(int centreX, int centreY, int radius, int factorX,
                                                int factorY, int screenHeight) {
    const int reach = std::max(radius, 0);
    // Widest half-width found for each row offset -reach..reach; -1 marks a row not reached.
    std::vector<int> halfWidths(2 * static_cast<size_t>(reach) + 1, -1);
    const auto widen = [&](int dy, int halfWidth) {
        int& widest = halfWidths[static_cast<size_t>(dy + reach)];
        widest = std::max(widest, halfWidth);
    };
    int x = 0;
    int y = reach;
    int decision = 1 - y;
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
    std::vector<CircleSpan> spans;
    const auto add = [&](int dy) {
        const int halfWidth = halfWidths[static_cast<size_t>(dy + reach)];
        const int row = centreY + dy * factorY;
        if (halfWidth < 0 || row < 0 || row >= screenHeight) {
            return;
        }
        const int left = centreX - halfWidth * factorX;
        const int right = centreX + halfWidth * factorX;
        if (!spans.empty() && spans.back().y == row) {
            spans.back().left = std::min(spans.back().left, left);
            spans.back().right = std::max(spans.back().right, right);
        } else {
            spans.push_back(CircleSpan{row, left, right});
        }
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
    return spans;
}

void CPrimitive::FillCircle(int centreX, int centreY, int radius, int factorX, int factorY, uint32_t colour) {
    int height = 0;
    CApplication::GetScreenSize(nullptr, &height);
    // One draw call for the whole disc: the battle view fills hundreds of discs a frame.
    std::vector<ColourVertex> lines;
    for (const CircleSpan& span : CircleSpans(centreX, centreY, radius, factorX, factorY, height)) {
        const auto y = static_cast<float>(span.y);
        lines.push_back({static_cast<float>(span.left), y, 0.0f, 1.0f, colour});
        lines.push_back({static_cast<float>(span.right), y, 0.0f, 1.0f, colour});
    }
    DrawColoured(GL_LINES, lines.data(), static_cast<int>(lines.size()));
}

std::vector<float> CPrimitive::RingPoints(float centreX, float centreY, float innerRadius,
                                          float outerRadius) {
    std::vector<float> points;
    points.reserve(4 * (kRingSteps + 1));
    const auto clamp = [](float value) { return std::clamp(value, kRingClampLow, kRingClampHigh); };
    for (int step = 0; step <= kRingSteps; ++step) {
        const AngleUnit angle = step * (CMath::kFullTurn / kRingSteps);
        const float cosine = CMath::Cos(angle);
        const float sine = CMath::Sin(angle);
        points.push_back(clamp(centreX + innerRadius * cosine));
        points.push_back(clamp(centreY + innerRadius * sine));
        points.push_back(clamp(centreX + outerRadius * cosine));
        points.push_back(clamp(centreY + outerRadius * sine));
    }
    return points;
}

void CPrimitive::Ring(float centreX, float centreY, float innerRadius, float outerRadius, uint32_t colour) {
    const std::vector<float> points = RingPoints(centreX, centreY, innerRadius, outerRadius);
    std::vector<ColourVertex> strip;
    strip.reserve(points.size() / 2);
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        strip.push_back({points[i], points[i + 1], 0.0f, 1.0f, colour});
    }
    DrawColoured(GL_TRIANGLE_STRIP, strip.data(), static_cast<int>(strip.size()));
}

}  // namespace skarn::engine
