#include "engine/graphics/primitive.h"

#include <algorithm>
#include <map>

#include "common/math/cmath.h"
#include "engine/app/application.h"
#include "engine/graphics/gl_device.h"
#include "engine/graphics/graphics.h"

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
    std::map<int, CircleSpan> rows;
    const auto widen = [&](int dy, int halfWidth) {
        const int y = centreY + dy * factorY;
        auto [entry, added] =
            rows.try_emplace(y, CircleSpan{y, centreX - halfWidth * factorX, centreX + halfWidth * factorX});
        if (!added) {
            entry->second.left = std::min(entry->second.left, centreX - halfWidth * factorX);
            entry->second.right = std::max(entry->second.right, centreX + halfWidth * factorX);
        }
    };
    int x = 0;
    int y = std::max(radius, 0);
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
    for (const auto& [row, span] : rows) {
        if (row >= 0 && row < screenHeight) {
            spans.push_back(span);
        }
    }
    return spans;
}

void CPrimitive::FillCircle(int centreX, int centreY, int radius, int factorX, int factorY, uint32_t colour) {
    int height = 0;
    CApplication::GetScreenSize(nullptr, &height);
    for (const CircleSpan& span : CircleSpans(centreX, centreY, radius, factorX, factorY, height)) {
        Line(static_cast<float>(span.left), static_cast<float>(span.y), static_cast<float>(span.right),
             static_cast<float>(span.y), colour);
    }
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
