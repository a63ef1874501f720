// Strings drawn through the cache come out pixel for pixel as the font sprite draws them glyph by
// glyph: composed strings, strings whose graded glyphs overlap (drawn glyph by glyph), strings too
// long to be kept, strings drawn after a full cache was emptied into places other strings held, and
// a font the cache cannot hold.

#include "engine/font/string_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/font/font_buffer.h"
#include "engine/font/font_sprite.h"
#include "tests/engine/core/offscreen_fixture.h"

namespace skarn::engine {

namespace {

constexpr char kDigits[] = "()0123456789";
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr Rect kArea = {0, 0, 400, 300};

struct Placed {
    int x;
    int y;
    std::string text;
};

// Overlapping strings at odd places, one over another, so that drawing order shows too.
std::vector<Placed> Strings(int round) {
    std::vector<Placed> placed;
    for (int i = 0; i < 40; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "(%2d)%5d", (i + round) % 20 + 1, 100 + 37 * i + round);
        placed.push_back({7 + (i % 8) * 45, 5 + (i / 8) * 11 + (i % 3), text});
    }
    // Backspaces put glyphs over one another; a long one is never kept.
    placed.push_back({30, 200, "12\b34"});
    placed.push_back({30, 230, "(1)(2)(3)(4)(5)(6)(7)(8)"});
    return placed;
}

class StringCacheTest : public skarn::test::OffscreenEngineTest {
protected:
    static CFontSprite* MakeFont(bool graded) {
        CFontBuffer* buffer = CFontBuffer::Create(kDigits);
        CFontSprite* font = CFontSprite::Create(buffer, 1024, graded, "MS Gothic", 10, false);
        buffer->Release();
        return font;
    }

    // What the font sprite, or the cache, draws of the strings on a black screen.
    template <typename Drawer>
    static std::vector<uint32_t> Drawn(Drawer& drawer, const std::vector<Placed>& strings) {
        CGraphics::ClearTarget(kBlack);
        drawer.Reset();
        for (const Placed& p : strings) {
            drawer.DrawPlainString(p.x, p.y, 0.0f, kWhite, p.text);
        }
        drawer.Render();
        return CGraphics::ReadPixels(kArea);
    }
};

TEST_F(StringCacheTest, DrawsWhatTheFontSpriteDraws) {
    for (const bool graded : {false, true}) {
        SCOPED_TRACE(graded ? "graded alpha" : "one-bit alpha");
        CFontSprite* font = MakeFont(graded);
        ASSERT_EQ(font->GetAtlasCount(), 1);
        CStringCache cache(*font, 1024, 512, 256);
        for (int round = 0; round < 2; ++round) {
            const std::vector<Placed> strings = Strings(round);
            const std::vector<uint32_t> expected = Drawn(*font, strings);
            EXPECT_EQ(Drawn(cache, strings), expected) << "round " << round;
        }
        // Each count once, the overlapping one too (kept, drawn glyph by glyph); not the long one.
        EXPECT_EQ(cache.GetStringCount(), 2 * 40 + 1);
        font->Release();
    }
}

TEST_F(StringCacheTest, AFullCacheIsEmptiedAndItsPlacesReused) {
    CFontSprite* font = MakeFont(false);
    // Room for a few strings beside the glyphs' copy.
    CStringCache cache(*font, 1024, 64, 96);
    for (int round = 0; round < 4; ++round) {
        const std::vector<Placed> strings = Strings(round * 7);
        const std::vector<uint32_t> expected = Drawn(*font, strings);
        EXPECT_EQ(Drawn(cache, strings), expected) << "round " << round;
    }
    font->Release();
}

TEST_F(StringCacheTest, AFontThatDoesNotFitIsDrawnByTheFontSprite) {
    CFontSprite* font = MakeFont(false);
    // Smaller than the glyphs' atlas.
    CStringCache cache(*font, 1024, 32, 32);
    const std::vector<Placed> strings = Strings(0);
    const std::vector<uint32_t> expected = Drawn(*font, strings);
    EXPECT_EQ(Drawn(cache, strings), expected);
    EXPECT_EQ(cache.GetStringCount(), 0);
    font->Release();
}

}  // namespace

}  // namespace skarn::engine
