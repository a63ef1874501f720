/*
 * Paints small hand-made glyphs into plain memory and compares the pixels afterwards, with no
 * graphics device involved. Each painting test fills the memory with kBackground, wraps it in a
 * PixelTarget and calls a one-bit or grey painter. Pixels that still hold the background prove
 * that clipping worked or that the painter left them alone.
 */
#include "engine/font/glyph_painter.h"

#include <gtest/gtest.h>

#include <vector>

namespace skarn::engine {

namespace {

using font::GlyphBitmap;
using font::PixelTarget;

// Its alpha is neither 0 nor 255, so an untouched pixel cannot be mistaken for a cleared or an
// opaque one.
constexpr uint32_t kBackground = 0x12345678;

// A solid box with every pixel at one level, so the expected result depends on position alone.
GlyphBitmap FullGlyph(int width, int height, uint8_t level) {
    GlyphBitmap glyph;
    glyph.width = width;
    glyph.height = height;
    glyph.levels.assign(static_cast<size_t>(width) * height, level);
    return glyph;
}

TEST(GlyphPainterTest, GreyLevelTableMatchesTheRasterisersSeventeenLevels) {
    // Above zero each entry is 16 * level - 1, so level 8 gives 127 and level 16 gives 255.
    const uint8_t expected[] = {0, 15, 31, 47, 63, 79, 95, 111, 127, 143, 159, 175, 191, 207, 223, 239, 255};
    for (int level = 0; level <= font::kGreyLevelMax; ++level) {
        EXPECT_EQ(font::kGreyAlpha[level], expected[level]) << level;
    }
}

// A 6 x 4 target inside a 10-pixel pitch; the guard columns and rows must never change.
TEST(GlyphPainterTest, GlyphsPartlyOutsideTheTargetNeverWriteOutsideIt) {
    constexpr int kPitch = 10;
    constexpr int kRows = 6;
    const GlyphBitmap glyph = FullGlyph(4, 3, 1);
    // Each position crosses two edges. (-3, 3) and (5, -2) leave a single pixel on the target, at
    // (0, 3) and (5, 0).
    for (const auto& [left, top] : {std::pair{-2, -1}, std::pair{4, 2}, std::pair{-3, 3}, std::pair{5, -2}}) {
        std::vector<uint32_t> memory(kPitch * kRows, kBackground);
        // The pitch is counted in pixels here, not bytes, and the memory has two rows more than
        // the target.
        const PixelTarget target{memory.data(), kPitch, 6, 4};
        ASSERT_TRUE(font::PaintOneBitGlyph(target, glyph, left, top, 0x00FF0000));
        for (int y = 0; y < kRows; ++y) {
            for (int x = 0; x < kPitch; ++x) {
                const bool inGlyph = x >= left && x < left + 4 && y >= top && y < top + 3;
                const bool onTarget = x < 6 && y < 4;
                // The colour is passed with zero alpha and the painter must write it opaque.
                EXPECT_EQ(memory[y * kPitch + x], inGlyph && onTarget ? 0xFFFF0000 : kBackground)
                    << left << "," << top << " at " << x << "," << y;
            }
        }
    }
}

TEST(GlyphPainterTest, GlyphWhollyOffTheTargetIsSkipped) {
    std::vector<uint32_t> memory(16, kBackground);
    const PixelTarget target{memory.data(), 4, 4, 4};
    const GlyphBitmap glyph = FullGlyph(2, 2, 1);
    // The glyph starts on the first column past the target, and at -2 it ends just before column
    // 0, so an off-by-one in the clipping would paint something.
    EXPECT_FALSE(font::PaintOneBitGlyph(target, glyph, 4, 0, 0xFFFFFFFF));
    EXPECT_FALSE(font::PaintOneBitGlyph(target, glyph, -2, 0, 0xFFFFFFFF));
    EXPECT_FALSE(font::PaintOneBitGlyph(target, glyph, 0, 4, 0xFFFFFFFF));
    EXPECT_EQ(memory, std::vector<uint32_t>(16, kBackground));
}

TEST(GlyphPainterTest, OneBitKeepsUnsetPixelsAndGreyReplacesTheWholeBox) {
    GlyphBitmap glyph = FullGlyph(2, 1, 0);
    glyph.levels[1] = 1;
    std::vector<uint32_t> memory(2, kBackground);
    const PixelTarget target{memory.data(), 2, 2, 1};
    font::PaintOneBitGlyph(target, glyph, 0, 0, 0x00ABCDEF);
    EXPECT_EQ(memory[0], kBackground);
    EXPECT_EQ(memory[1], 0xFFABCDEF);

    glyph.levels = {0, 8};
    font::PaintGreyGlyph(target, glyph, 0, 0, 0xFF00FF00);
    // Level 0 still overwrites the background, keeping the colour with zero alpha. Level 8 becomes
    // 127, or 0x7F, replacing the alpha that was passed in.
    EXPECT_EQ(memory[0], 0x0000FF00u);
    EXPECT_EQ(memory[1], 0x7F00FF00u);
}

}  // namespace

}  // namespace skarn::engine
