/*
 * Checks how game font names resolve to font files and what the rasteriser makes of those fonts.
 * Names are first mapped to a family and then to a file, and the glyph tests open a font by such a
 * name. They compare character widths, one-bit and grey bitmaps, and bold against regular ink. The
 * rasteriser tests read real fonts, so they need the substitute families to be available.
 */
#include "engine/font/glyph_rasteriser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/font/font_face.h"

namespace skarn::engine {

namespace {

using font::GlyphBitmap;
using font::GlyphRasteriser;
using font::GlyphWidths;

constexpr unsigned kHiraganaA = 0x82A0;  // あ
constexpr unsigned kKanjiA = 0x889F;     // 亜

TEST(FontFaceTest, GameFaceNamesMapToTheGothicFamilies) {
    struct Case {
        const char* name;
        const char* family;
    };
    // The Japanese name appears in both UTF-8 and Shift-JIS and must give the same family. A name
    // that is already a substitute family maps to itself.
    const Case cases[] = {
        {"MS Gothic", "IPAGothic"},
        {"ＭＳ ゴシック", "IPAGothic"},
        {"\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", "IPAGothic"},  // the same name in Shift-JIS
        {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"MS Shell Dlg", "IPAPGothic"},
        {"IPAGothic", "IPAGothic"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(font::SubstituteFamily(c.name), c.family) << c.name;
    }
}

TEST(FontFaceTest, FixedAndProportionalFacesResolveToDifferentFiles) {
    const std::string fixed = font::ResolveFontFile("MS Gothic");
    const std::string proportional = font::ResolveFontFile("MS Shell Dlg");
    // Emptiness is checked first, because a single empty path would still satisfy the inequality
    // below.
    ASSERT_FALSE(fixed.empty());
    ASSERT_FALSE(proportional.empty());
    EXPECT_NE(fixed, proportional);
    EXPECT_EQ(font::ResolveFontFile("\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E"), fixed);
}

TEST(GlyphRasteriserTest, FixedPitchAdvancesAreHalfAndFullHeight) {
    std::unique_ptr<GlyphRasteriser> font = GlyphRasteriser::Open("MS Gothic", 16, false, false);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Height(), 16);
    // An ascent of 14 leaves 2 of the 16 rows below the baseline.
    EXPECT_EQ(font->Ascent(), 14);
    struct Case {
        unsigned code;
        int advance;
    };
    for (const Case c : {Case{'A', 8}, Case{'%', 8}, Case{'0', 8}, Case{kHiraganaA, 16}, Case{kKanjiA, 16}}) {
        const GlyphWidths& widths = font->Widths(c.code);
        // The advance is the sum of the three widths, while b alone must be positive for a glyph
        // with ink.
        EXPECT_EQ(widths.a + widths.b + widths.c, c.advance) << std::hex << c.code;
        EXPECT_GT(widths.b, 0) << std::hex << c.code;
    }
}

TEST(GlyphRasteriserTest, ControlAndUnmappedCodesHaveNoWidthsAndNoInk) {
    std::unique_ptr<GlyphRasteriser> font = GlyphRasteriser::Open("MS Gothic", 14, false, false);
    ASSERT_NE(font, nullptr);
    // Codes 8, 9 and 10 are backspace, tab and newline. Their zero widths mean that any pen
    // movement for them has to come from the text drawing code.
    for (const unsigned code : {8u, 9u, 10u, 0x9FFFu, 0xFFFFu}) {
        const GlyphWidths& widths = font->Widths(code);
        EXPECT_EQ(widths.a + widths.b + widths.c, 0) << code;
        EXPECT_EQ(font->Glyph(code, false).width, 0) << code;
    }
}

TEST(GlyphRasteriserTest, OneBitGlyphsHaveTwoLevelsAndGreyGlyphsSeventeen) {
    std::unique_ptr<GlyphRasteriser> font = GlyphRasteriser::Open("MS Gothic", 16, false, false);
    ASSERT_NE(font, nullptr);
    const GlyphBitmap& oneBit = font->Glyph(kHiraganaA, false);
    // Both references are in use together, so fetching the grey glyph must leave the one-bit glyph
    // of the same code intact.
    const GlyphBitmap& grey = font->Glyph(kHiraganaA, true);
    // max_element on an empty range returns the end, which must not be dereferenced.
    ASSERT_GT(oneBit.width * oneBit.height, 0);
    EXPECT_EQ(*std::max_element(oneBit.levels.begin(), oneBit.levels.end()), 1);
    EXPECT_EQ(*std::max_element(grey.levels.begin(), grey.levels.end()), font::kGreyLevelMax);
    EXPECT_TRUE(std::any_of(grey.levels.begin(), grey.levels.end(),
                            [](uint8_t level) { return level > 0 && level < font::kGreyLevelMax; }));
    // The box sits on the baseline within the cell.
    EXPECT_LE(grey.originY, font->Ascent() + 1);
    // With 2 rows below the baseline and one row of tolerance, the box may reach at most 3 rows
    // under it.
    EXPECT_LE(grey.height - grey.originY, font->Height() - font->Ascent() + 1);
}

TEST(GlyphRasteriserTest, BoldWidensTheInk) {
    std::unique_ptr<GlyphRasteriser> regular = GlyphRasteriser::Open("MS Gothic", 16, false, false);
    std::unique_ptr<GlyphRasteriser> bold = GlyphRasteriser::Open("MS Gothic", 16, false, true);
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(bold, nullptr);
    const auto ink = [](const GlyphBitmap& glyph) {
        // In one-bit glyphs an inked pixel has level 1, so this counts ink rather than box size,
        // which bold may also change.
        return std::count(glyph.levels.begin(), glyph.levels.end(), 1);
    };
    EXPECT_GT(ink(bold->Glyph('H', false)), ink(regular->Glyph('H', false)));
}

TEST(GlyphRasteriserTest, NonPositiveHeightOpensNothing) {
    // Failure is a null pointer, so callers have to test the result before using it.
    EXPECT_EQ(GlyphRasteriser::Open("MS Gothic", 0, false, false), nullptr);
}

}  // namespace

}  // namespace skarn::engine
