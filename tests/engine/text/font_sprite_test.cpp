/*
 * Checks how Shift-JIS text is split into characters, how characters map to glyph slots, how the
 * atlas is sized and what CFontSprite draws from it. The first three tests call static functions
 * and use no fixture. The others share a sprite built from kHudSet in SetUp and released in
 * TearDown. Drawing a string adds quads to a batch, which the tests read back as vertices. Render
 * puts the quads on screen, and Reset empties the batch.
 */
#include "engine/font/font_sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "common/text/text.h"
#include "engine/font/font_buffer.h"
#include "engine/sprite/sprite.h"
#include "tests/engine/core/offscreen_fixture.h"

namespace skarn::engine {

namespace {

// "():/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ∞" in Shift-JIS: 40 single bytes and one two-byte character.
constexpr char kHudSet[] = "():/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ\x81\x87";
// The code ReadChar gives for the last two bytes of kHudSet, with the lead byte in the high half.
constexpr unsigned kInfinity = 0x8187;
// Two triangles of three vertices with none shared, so quad n starts at vertex 6 * n.
constexpr int kVerticesPerQuad = 6;

TEST(GlyphIndexTest, MapsTheTwoByteRangesAfterTheSingleBytes) {
    struct Case {
        unsigned code;
        int index;
    };
    // The expected indexes are linear within each two-byte range. The first starts at 256, so
    // 0x9FFC gives 256 + (0x9FFC - 0x8140) = 256 + 7868 = 8124. The second starts at 8127, so
    // 0xFC4E gives 8127 + 7182 = 15309. Codes outside the ranges give -1, as 0x0100 does just past
    // the single bytes.
    const Case cases[] = {{0x00, 0},       {'A', 'A'},   {0xFF, 0xFF}, {0x8140, 256},
                          {0x9FFC, 8124},  {0x9FFE, -1}, {0x9FFF, -1}, {0xE040, 8127},
                          {0xFC4E, 15309}, {0xFC4F, -1}, {0xFFFF, -1}, {0x0100, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(CFontSprite::GlyphIndex(c.code), c.index) << std::hex << c.code;
    }
}

TEST(ReadCharTest, OnlyLeadBytesStartTwoByteCharacters) {
    struct Case {
        std::string_view bytes;
        unsigned code;
        size_t consumed;
    };
    // Bytes on either side of the lead ranges: 0x80, 0xA0, 0xDF and 0xFF stand alone, while 0x81,
    // 0x9F, 0xE0 and 0xFC take the next byte with them. The trailing x gives a wrong two-byte read
    // something to swallow, which then shows in both the code and the position.
    const Case cases[] = {
        {"\x80x", 0x80, 1},      {"\xA0x", 0xA0, 1},      {"\xB1x", 0xB1, 1},      {"\xDFx", 0xDF, 1},
        {"\xFFx", 0xFF, 1},      {"\x81\x40", 0x8140, 2}, {"\x9F\xFC", 0x9FFC, 2}, {"\xE0\x40", 0xE040, 2},
        {"\xFC\x4E", 0xFC4E, 2}, {"A", 'A', 1},
    };
    for (const Case& c : cases) {
        // ReadChar moves the position past the character, so starting from zero it ends up equal
        // to the bytes consumed.
        size_t position = 0;
        EXPECT_EQ(CText::ReadChar(c.bytes, position), c.code);
        EXPECT_EQ(position, c.consumed);
    }
}

TEST(FontSpriteLayoutTest, AtlasSideIsThePowerOfTwoThatHoldsTheSet) {
    struct Case {
        size_t bytes;
        int size;
        int maxSide;
        int cell;
        int side;
        int rows;
        bool usable;
    };
    // The cell is the size plus 2, and the rows are the side divided by the cell, rounded down: 64
    // / 12 = 5. With the side capped at 256 the 2000-byte set still gets 256 / 32 = 8 rows and
    // stays usable. A cell of 42 in a side of 16 gives no rows, which makes the layout unusable.
    const Case cases[] = {
        {42, 14, 8192, 16, 128, 8, true},  // the HUD set: 16 x (4 + 1) = 80 -> 128
        {12, 10, 8192, 12, 64, 5, true},   // the digits set: 12 x (2 + 1) = 36 -> 64
        {2000, 30, 8192, 32, 1024, 32, true}, {2000, 30, 256, 32, 256, 8, true},
        {2, 40, 16, 42, 16, 0, false},
    };
    for (const Case& c : cases) {
        const CFontSprite::AtlasLayout layout =
            CFontSprite::ComputeLayout(c.bytes, c.size, c.maxSide, c.maxSide);
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(layout.cellHeight, c.cell);
        EXPECT_EQ(layout.width, c.side);
        EXPECT_EQ(layout.height, c.side);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.usable, c.usable);
    }
}

// Holds a size 14 sprite of the 42-byte HUD set, the same numbers as the first layout case above.
class FontSpriteTest : public skarn::test::OffscreenEngineTest {
protected:
    void SetUp() override {
        OffscreenEngineTest::SetUp();
        CFontBuffer* buffer = CFontBuffer::Create(kHudSet);
        hud_ = CFontSprite::Create(buffer, 256, false, "MS Gothic", 14, false);
        // The test gives up its reference here, since hud_ is all it uses from now on.
        buffer->Release();
    }
    void TearDown() override {
        // gtest runs TearDown even after a fatal failure in SetUp, so the pointer may still be
        // null.
        if (hud_ != nullptr) {
            hud_->Release();
        }
        CGraphics::EndScene();
    }

    // Left edge of the quad's destination (the batch moves vertices by half a pixel).
    static int QuadLeft(const CSprite& batch, int quad) {
        // Rounds instead of truncating, because a float sum just under 100 would otherwise come
        // out as 99.
        return static_cast<int>(std::lround(batch.GetVertex(quad * kVerticesPerQuad).x + 0.5f));
    }
    static int QuadTop(const CSprite& batch, int quad) {
        return static_cast<int>(std::lround(batch.GetVertex(quad * kVerticesPerQuad).y + 0.5f));
    }

    CFontSprite* hud_ = nullptr;
};

TEST_F(FontSpriteTest, HudSetFillsOneAtlasOfEightRowsOfSixteenPixels) {
    ASSERT_EQ(hud_->GetAtlasCount(), 1);
    EXPECT_EQ(hud_->GetCellHeight(), 16);
    EXPECT_EQ(hud_->GetAtlasWidth(), 128);
    EXPECT_EQ(hud_->GetAtlasHeight(), 128);
    EXPECT_EQ(hud_->GetRowsPerAtlas(), 8);
    const std::string_view set = kHudSet;
    // ReadChar advances the position by one or two bytes, so the loop has no step of its own.
    for (size_t position = 0; position < set.size();) {
        const unsigned code = CText::ReadChar(set, position);
        const CFontSprite::GlyphEntry* entry = hud_->GetGlyph(code);
        ASSERT_NE(entry, nullptr) << code;
        EXPECT_EQ(entry->atlas, 0);
        EXPECT_EQ(entry->cell.bottom - entry->cell.top, 16);
        EXPECT_EQ(entry->cell.right - entry->cell.left, entry->b + 2);
        EXPECT_LE(entry->cell.right, 128);
    }
    EXPECT_EQ(hud_->GetGlyph('a'), nullptr);
    // Colour-keyed atlas: the glyphs are opaque white on transparent, nothing in between.
    const CTexture* atlas = hud_->GetAtlas(0);
    ASSERT_NE(atlas, nullptr);
    int ink = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const uint32_t pixel = atlas->GetPixel(x, y);
            // A pixel with zero alpha passes whatever its colour bits are.
            EXPECT_TRUE(pixel >> 24 == 0 || pixel == 0xFFFFFFFF) << x << "," << y << " " << std::hex << pixel;
            ink += pixel == 0xFFFFFFFF ? 1 : 0;
        }
    }
    // Without this count a fully transparent atlas would pass the loop above.
    EXPECT_GT(ink, 100);
}

TEST_F(FontSpriteTest, DrawStringfAdvancesHalfTheSizePerByte) {
    hud_->Reset();
    // The text becomes 10A∞0: six bytes, which is the result, but five characters. The literal is
    // split before its last 0 because the hex escape would otherwise take that digit in.
    EXPECT_EQ(hud_->DrawStringf(100, 50, 0.0f, 0xFFFFFFFF, "%d%s", 10,
                                "A\x81\x87"
                                "0"),
              6);
    CSprite* batch = hud_->GetBatch(0);
    ASSERT_EQ(batch->GetTriangleCount(), 10);
    const unsigned codes[] = {'1', '0', 'A', kInfinity, '0'};
    // Each byte is worth 14 / 2 = 7 pixels, so the two-byte character at 121 pushes the next pen
    // to 121 + 14 = 135.
    const int pens[] = {100, 107, 114, 121, 135};
    for (int quad = 0; quad < 5; ++quad) {
        // The quad starts at the pen plus the glyph's own a offset, not at the pen itself.
        EXPECT_EQ(QuadLeft(*batch, quad), pens[quad] + hud_->GetGlyph(codes[quad])->a) << quad;
        EXPECT_EQ(QuadTop(*batch, quad), 50);
    }
    hud_->Reset();
    EXPECT_EQ(batch->GetTriangleCount(), 0);
}

TEST_F(FontSpriteTest, ControlCharactersAndMissingCharactersMoveThePen) {
    hud_->Reset();
    // Missing 'a' (7), space (7), tab (56), then newline back to x one size lower.
    hud_->DrawStringf(10, 20, 0.0f, 0xFFFFFFFF, "%s", "a \t0\n1");
    CSprite* batch = hud_->GetBatch(0);
    // Two quads, for 0 and 1. The other characters move the pen without adding triangles.
    ASSERT_EQ(batch->GetTriangleCount(), 4);
    EXPECT_EQ(QuadLeft(*batch, 0), 10 + 7 + 7 + 56 + hud_->GetGlyph('0')->a);
    EXPECT_EQ(QuadLeft(*batch, 1), 10 + hud_->GetGlyph('1')->a);
    // The line step is the font size, 20 + 14 = 34, not the cell height of 16.
    EXPECT_EQ(QuadTop(*batch, 1), 34);
}

TEST_F(FontSpriteTest, PercentSignsInAnArgumentAreDrawnAsTyped) {
    hud_->Reset();
    // The result counts bytes, not quads: neither % nor d is in the HUD set, yet all four bytes
    // are counted.
    EXPECT_EQ(hud_->DrawStringf(0, 0, 0.0f, 0xFFFFFFFF, "%s", "%d%%"), 4);
    EXPECT_EQ(hud_->DrawPlainString(0, 0, 0.0f, 0xFFFFFFFF, "%s"), 2);
}

TEST_F(FontSpriteTest, SetTooLargeForAnAtlasLeavesTheFontSpriteEmpty) {
    CFontBuffer* buffer = CFontBuffer::Create("AB");
    // Create still returns an object when no atlas can be made, and the caller has to release it
    // like any other.
    CFontSprite* empty = CFontSprite::Create(buffer, 16, false, "MS Gothic", 2000, false);
    buffer->Release();
    EXPECT_EQ(empty->GetAtlasCount(), 0);
    // The byte count does not depend on an atlas being there. Reset and Render below must also
    // cope with having none.
    EXPECT_EQ(empty->DrawStringf(0, 0, 0.0f, 0xFFFFFFFF, "AB"), 2);
    empty->Reset();
    empty->Render();
    empty->Release();
}

TEST_F(FontSpriteTest, RenderDrawsTheTintedGlyphs) {
    hud_->Reset();
    hud_->DrawStringf(200, 200, 0.0f, 0xFFFF0000, "%s", "88");
    hud_->Render();
    int red = 0;
    // The area spans two pens of 7 pixels and one cell height of 16. The white glyphs multiplied
    // by the tint come out pure red, and the mask ignores the alpha read back.
    for (const uint32_t pixel : CGraphics::ReadPixels(Rect{200, 200, 214, 216})) {
        red += (pixel & 0x00FFFFFF) == 0x00FF0000 ? 1 : 0;
    }
    EXPECT_GT(red, 10);
}

}  // namespace

}  // namespace skarn::engine
