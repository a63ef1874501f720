/*
 * Checks shape drawing in two ways: by reading pixels back after a draw, and by inspecting the
 * span and point lists that the circle and ring helpers return. The pixel tests run on the
 * offscreen fixture, which supplies a black target; each calls CPrimitive::Begin to choose the
 * blend mode before it draws and then compares colours with alpha masked off. The list tests are
 * plain TESTs that need no window or device. The filled circle's pixel test takes its expected
 * rows from the span list, so it shows that the two agree, while the span tests pin the shape
 * itself.
 */
#include "engine/graphics/primitive.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/graphics/graphics.h"
#include "tests/engine/core/offscreen_fixture.h"

namespace skarn::engine {

namespace {

using PrimitiveTest = skarn::test::OffscreenEngineTest;

// Carries no alpha bits, so it compares equal to what RgbAt returns and doubles as the mask that
// strips alpha from raw pixels.
constexpr uint32_t kWhite = 0xFFFFFF;

TEST_F(PrimitiveTest, FillBoxFromZeroToSixteenCoversExactlySixteenBySixteenPixels) {
    for (const Rect box : {Rect{0, 0, 16, 16}, Rect{100, 200, 116, 216}}) {
        CGraphics::ClearTarget(0xFF000000);
        CPrimitive::Begin(kBlendOpaque);
        CPrimitive::FillBox(box, 0xFFFFFFFF);
        // A margin of two pixels catches a box that is drawn too large. It is clamped at the
        // screen's top-left corner, so the first box reads back 18 × 18 pixels and the second 20 ×
        // 20.
        const Rect around{std::max(box.left - 2, 0), std::max(box.top - 2, 0), box.right + 2, box.bottom + 2};
        const std::vector<uint32_t> pixels = CGraphics::ReadPixels(around);
        const int width = around.right - around.left;
        int lit = 0;
        for (int y = around.top; y < around.bottom; ++y) {
            for (int x = around.left; x < around.right; ++x) {
                const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                // Pixels are indexed row by row from the top-left of the area read: for the second
                // box, (100, 200) is entry 2 * 20 + 2 = 42.
                const uint32_t pixel =
                    pixels[static_cast<size_t>((y - around.top) * width + (x - around.left))];
                EXPECT_EQ(pixel & kWhite, inside ? kWhite : 0u) << x << "," << y;
                lit += (pixel & kWhite) != 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(lit, 256);
    }
}

TEST_F(PrimitiveTest, BoxAndLineLightTheirPixelsOnly) {
    CPrimitive::Begin(kBlendOpaque);
    CPrimitive::Box(Rect{10, 10, 30, 20}, 0xFFFFFFFF);
    CPrimitive::Line(50.0f, 50.0f, 80.0f, 50.0f, 0xFFFF0000);
    CPrimitive::Line(100.0f, 40.0f, 100.0f, 60.0f, 0xFF00FF00);
    // Box includes its right and bottom coordinates, so column 30 and row 20 are lit. FillBox
    // leaves those edges out.
    const std::pair<int, int> lit[] = {{20, 10}, {10, 15}, {30, 15}, {20, 20}, {11, 10}};
    for (const auto& [x, y] : lit) {
        EXPECT_EQ(RgbAt(x, y), kWhite) << x << "," << y;
    }
    const std::pair<int, int> dark[] = {{20, 15}, {20, 9}, {20, 21}, {9, 15}, {31, 15}};
    for (const auto& [x, y] : dark) {
        EXPECT_EQ(RgbAt(x, y), 0u) << x << "," << y;
    }
    EXPECT_EQ(RgbAt(60, 50), 0xFF0000u);
    EXPECT_EQ(RgbAt(60, 49), 0u);
    EXPECT_EQ(RgbAt(60, 51), 0u);
    EXPECT_EQ(RgbAt(100, 50), 0x00FF00u);
    EXPECT_EQ(RgbAt(101, 50), 0u);
}

TEST(CircleSpans, MidpointDiscIsSymmetricAndWidestInTheMiddle) {
    const std::vector<CircleSpan> spans = CPrimitive::CircleSpans(50, 50, 10, 1, 1, 600);
    // A radius of 10 gives 2 * 10 + 1 rows, from y = 40 to y = 60.
    ASSERT_EQ(spans.size(), 21u);
    EXPECT_EQ(spans.front().y, 40);
    EXPECT_EQ(spans.back().y, 60);
    for (size_t i = 0; i < spans.size(); ++i) {
        const CircleSpan& span = spans[i];
        const CircleSpan& mirror = spans[spans.size() - 1 - i];
        EXPECT_EQ(span.left, mirror.left) << span.y;
        EXPECT_EQ(span.right, mirror.right) << span.y;
        EXPECT_EQ(span.left + span.right, 100) << "centred on x = 50 in row " << span.y;
        // Growth is checked down to the middle row only; the mirror comparison above carries it
        // over to the lower half.
        if (i > 0 && span.y <= 50) {
            EXPECT_GE(span.right - span.left, spans[i - 1].right - spans[i - 1].left) << span.y;
        }
    }
    EXPECT_EQ(spans[10].left, 40);
    EXPECT_EQ(spans[10].right, 60);
    EXPECT_LT(spans.front().right - spans.front().left, 10) << "the cap is narrow";
}

TEST(CircleSpans, RowsOffTheScreenAreLeftOut) {
    // The last argument is the screen height. This circle would reach from row -3 to row 7, and
    // the three negative rows are dropped rather than clamped to row 0.
    const std::vector<CircleSpan> top = CPrimitive::CircleSpans(50, 2, 5, 1, 1, 600);
    EXPECT_EQ(top.front().y, 0);
    EXPECT_EQ(top.back().y, 7);
    const std::vector<CircleSpan> bottom = CPrimitive::CircleSpans(50, 598, 5, 1, 1, 600);
    EXPECT_EQ(bottom.back().y, 599);
    EXPECT_TRUE(CPrimitive::CircleSpans(50, -20, 5, 1, 1, 600).empty());
}

TEST_F(PrimitiveTest, FillCircleDrawsEachSpanAsALine) {
    CPrimitive::Begin(kBlendOpaque);
    CPrimitive::FillCircle(200, 100, 12, 1, 1, 0xFFFFFFFF);
    // Both ends of a span are inclusive: left and right are lit, and the pixels just beyond them
    // stay dark.
    for (const CircleSpan& span : CPrimitive::CircleSpans(200, 100, 12, 1, 1, 600)) {
        EXPECT_EQ(RgbAt(span.left, span.y), kWhite) << span.y;
        EXPECT_EQ(RgbAt((span.left + span.right) / 2, span.y), kWhite) << span.y;
        EXPECT_EQ(RgbAt(span.left - 1, span.y), 0u) << span.y;
        EXPECT_EQ(RgbAt(span.right + 1, span.y), 0u) << span.y;
    }
    EXPECT_EQ(RgbAt(200, 87), 0u);
    EXPECT_EQ(RgbAt(200, 113), 0u);
}

TEST(RingPoints, VerticesNearTheMapEdgeAreSqueezedOntoTheBorder) {
    const std::vector<float> points = CPrimitive::RingPoints(0.0f, 100.0f, 10.0f, 20.0f);
    // 33 steps around the ring, each giving an inner and an outer point of two floats, make 132
    // floats. Stepping by two below therefore visits the x coordinates of 66 points.
    ASSERT_EQ(points.size(), 4u * 33u);
    int onLeftBorder = 0;
    for (size_t i = 0; i < points.size(); i += 2) {
        EXPECT_GE(points[i], 2.0f);
        onLeftBorder += points[i] == 2.0f ? 1 : 0;
    }
    EXPECT_GT(onLeftBorder, 33) << "more than half the ring lies left of the map";
    // The far limit is 514 on both axes, so this loop looks at x and y alike.
    const std::vector<float> far = CPrimitive::RingPoints(520.0f, 520.0f, 10.0f, 20.0f);
    for (const float coordinate : far) {
        EXPECT_LE(coordinate, 514.0f);
    }
    // The first pair sits at angle 0, the last closes the ring there again.
    const std::vector<float> middle = CPrimitive::RingPoints(200.0f, 200.0f, 10.0f, 20.0f);
    EXPECT_FLOAT_EQ(middle[0], 210.0f);
    EXPECT_FLOAT_EQ(middle[2], 220.0f);
    EXPECT_FLOAT_EQ(middle[middle.size() - 2], 220.0f);
}

TEST_F(PrimitiveTest, RingFillsTheAnnulusOnly) {
    CPrimitive::Begin(kBlendOpaque);
    CPrimitive::Ring(200.0f, 200.0f, 20.0f, 40.0f, 0xFFFFFFFF);
    // Both lit samples lie 30 from the centre, between the radii 20 and 40; the dark ones lie at
    // distance 0 and 45.
    EXPECT_EQ(RgbAt(230, 200), kWhite);
    EXPECT_EQ(RgbAt(200, 170), kWhite);
    EXPECT_EQ(RgbAt(200, 200), 0u);
    EXPECT_EQ(RgbAt(245, 200), 0u);
    // Clamped at the map's left edge: drawing stays at x >= 2.
    CPrimitive::Ring(0.0f, 400.0f, 20.0f, 40.0f, 0xFFFF0000);
    EXPECT_EQ(RgbAt(1, 400), 0u);
}

}  // namespace

}  // namespace skarn::engine
