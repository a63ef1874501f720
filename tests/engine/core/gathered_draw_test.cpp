// Untextured shapes that the device gathers into one draw call come out pixel for pixel as when each
// is drawn on its own.

#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/gl_device.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitive.h"
#include "tests/engine/core/offscreen_fixture.h"

namespace skarn::engine {

namespace {

using GatheredDrawTest = skarn::test::OffscreenEngineTest;

struct Shape {
    GLenum primitive;
    std::vector<ColourVertex> vertices;
};

ColourVertex At(float x, float y, uint32_t colour) {
    return {x, y, 0.0f, 1.0f, colour};
}

// Overlapping half-transparent shapes of every kind the device gathers, in an order that switches
// between triangles and lines, with colours that differ across each shape.
std::vector<Shape> Shapes() {
    return {
        {GL_TRIANGLE_STRIP,
         {At(10, 10, 0x80FF0000), At(10, 60, 0x8000FF00), At(60, 10, 0x800000FF), At(60, 60, 0x80FFFF00),
          At(110, 20, 0x80FF00FF)}},
        {GL_TRIANGLE_FAN,
         {At(50, 50, 0x80FFFFFF), At(100, 30, 0x80FF0000), At(120, 80, 0x8000FF00), At(70, 110, 0x800000FF)}},
        {GL_TRIANGLES, {At(30, 40, 0xC0008080), At(90, 45, 0xC0008080), At(40, 100, 0xC0008080)}},
        {GL_LINE_STRIP, {At(5, 5, 0xFFFFFFFF), At(125, 5, 0xFF00FFFF), At(125, 120, 0xFFFF00FF)}},
        {GL_LINES,
         {At(0, 70, 0xFF808080), At(130, 72, 0xFF808080), At(64, 0, 0xFF404040), At(64, 130, 0xFF404040)}},
        {GL_TRIANGLE_STRIP,
         {At(20, 115, 0x80FFFFFF), At(20, 125, 0x80FFFFFF), At(120, 115, 0x80FFFFFF),
          At(120, 125, 0x80FFFFFF)}},
    };
}

struct DrawSetup {
    int fillMode;
    uint32_t cull;
    // Draw calls of the gathered run: one per run of triangles or lines, and one per shape where flat
    // shading meets colours that differ.
    int gatheredCalls;
};

// Draws the shapes and returns the pixels and the draw calls they took; `alone` flushes after each.
std::vector<uint32_t> Draw(const std::vector<Shape>& shapes, const DrawSetup& setup, bool alone,
                           int& drawCalls) {
    CGraphics::ClearTarget(0xFF000000);
    CPrimitive::Begin(kBlendAlpha);
    CGraphics::SetFillMode(setup.fillMode);
    CGraphics::SetRenderState(RenderState::kCullMode, setup.cull);
    const int before = CGraphics::GetDrawCallCount();
    for (const Shape& shape : shapes) {
        GlDevice::Get()->DrawVertices(shape.primitive, shape.vertices.data(),
                                      static_cast<int>(shape.vertices.size()), 0);
        if (alone) {
            GlDevice::Get()->FlushGathered();
        }
    }
    std::vector<uint32_t> pixels = CGraphics::ReadPixels(Rect{0, 0, 140, 140});
    drawCalls = CGraphics::GetDrawCallCount() - before;
    return pixels;
}

TEST_F(GatheredDrawTest, GatheredShapesMatchShapesDrawnAloneInEveryShadingAndCulling) {
    const DrawSetup setups[] = {
        // Triangles, lines, triangles.
        {3, CullMode::kNone, 3},
        {3, CullMode::kCounterClockwise, 3},
        {3, CullMode::kClockwise, 3},
        // Flat: the strip, the fan, the line strip and the lines differ in colour and go alone.
        {2, CullMode::kNone, 6},
    };
    const std::vector<Shape> shapes = Shapes();
    for (const DrawSetup& setup : setups) {
        int aloneCalls = 0;
        int gatheredCalls = 0;
        const std::vector<uint32_t> alone = Draw(shapes, setup, true, aloneCalls);
        const std::vector<uint32_t> gathered = Draw(shapes, setup, false, gatheredCalls);
        EXPECT_EQ(aloneCalls, static_cast<int>(shapes.size()));
        EXPECT_EQ(gatheredCalls, setup.gatheredCalls) << setup.fillMode << " " << setup.cull;
        ASSERT_EQ(alone.size(), gathered.size());
        size_t differing = 0;
        for (size_t i = 0; i < alone.size(); ++i) {
            differing += alone[i] != gathered[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u) << setup.fillMode << " " << setup.cull;
    }
}

TEST_F(GatheredDrawTest, AStateChangeDrawsWhatWasGatheredUnderTheOldState) {
    CPrimitive::Begin(kBlendOpaque);
    CPrimitive::FillBox(Rect{0, 0, 10, 10}, 0xFFFF0000);
    // Additive from here on: the red box must already be down, or the green one adds onto black.
    CPrimitive::Begin(kBlendAdditive);
    CPrimitive::FillBox(Rect{0, 0, 10, 10}, 0xFF00FF00);
    EXPECT_EQ(RgbAt(5, 5), 0xFFFF00u);
}

TEST_F(GatheredDrawTest, DiscsInARowTakeOneDrawCallAndSoDoRingsInARow) {
    CPrimitive::Begin(kBlendAlpha);
    const int before = CGraphics::GetDrawCallCount();
    for (int i = 0; i < 10; ++i) {
        CPrimitive::FillCircle(40 + i * 30, 100, 12, 1, 1, 0x80FFFFFF);
    }
    for (int i = 0; i < 10; ++i) {
        CPrimitive::Ring(40.0f + static_cast<float>(i) * 30.0f, 200.0f, 4.0f, 12.0f, 0x80FF0000);
    }
    CPrimitive::End();
    EXPECT_EQ(RgbAt(40, 100), 0x808080u) << "drawn once the pixels are read";
    EXPECT_EQ(CGraphics::GetDrawCallCount() - before, 2);
}

}  // namespace

}  // namespace skarn::engine
