/*
 * Checks an atlas that draws short texts into the cells of one texture and queues them as textured
 * quads. Add and AddLine fill cells, Begin opens an empty queue, the Draw calls append to it and
 * End renders it. Most drawing tests stop before rendering: QueuedQuad turns the batch's vertices
 * back into pixel rectangles, which are compared with the expected cells. Cells count down the
 * first column and then down the next, and a ring of lines uses the same cells, so texture rows
 * and line order are tied together.
 */
#include "client/battle/label_atlas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/font/font.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/sprite.h"
#include "tests/engine/core/offscreen_fixture.h"

namespace skarn::client {

using engine::CGraphics;
using engine::Rect;
using engine::SpriteVertex;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kOutline = 0xFF000000;
constexpr int kVerticesPerQuad = 6;

// One queued quad, read back from the batch (which moves vertices by half a pixel).
struct Quad {
    Rect destination;
    Rect source;
    uint32_t colour;
};

// Vertex 0 of a quad is its left top and vertex 2 its right bottom. A destination edge at 100 is
// stored as 99.5, so half a pixel is added before rounding; texture coordinates run from 0 to 1
// and are scaled by the texture's side, so 28 / 256 becomes 28 again. The colour is taken from the
// first vertex alone.
Quad QueuedQuad(const LabelAtlas& atlas, int quad) {
    const CSprite& batch = *atlas.GetBatch();
    const SpriteVertex leftTop = batch.GetVertex(quad * kVerticesPerQuad);
    const SpriteVertex rightBottom = batch.GetVertex(quad * kVerticesPerQuad + 2);
    const float side = static_cast<float>(atlas.GetSize());
    const auto pixel = [](float value) { return static_cast<int>(std::lround(value)); };
    return Quad{Rect{pixel(leftTop.x + 0.5f), pixel(leftTop.y + 0.5f), pixel(rightBottom.x + 0.5f),
                     pixel(rightBottom.y + 0.5f)},
                Rect{pixel(leftTop.u[0] * side), pixel(leftTop.v[0] * side), pixel(rightBottom.u[0] * side),
                     pixel(rightBottom.v[0] * side)},
                leftTop.colour};
}

// Each quad is two triangles.
int QuadCount(const LabelAtlas& atlas) {
    return atlas.GetBatch()->GetTriangleCount() / 2;
}

void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

// An outlined block is nine quads: eight black offsets, then the text itself.
void ExpectOutlinedBlock(const LabelAtlas& atlas, int firstQuad, int x, int y, int startRow, int rows) {
    const int h = atlas.GetCellHeight();
    // The order matters as well as the set: the quads are compared one by one, with dx changing
    // slowest.
    const int offsets[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    // The ninth quad, i = 8, is the text at no offset. It has to be queued last so that it lies
    // over its outline.
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(firstQuad + i);
        const Quad quad = QueuedQuad(atlas, firstQuad + i);
        const int dx = i < 8 ? offsets[i][0] : 0;
        const int dy = i < 8 ? offsets[i][1] : 0;
        // A block spans the whole width of the atlas. Five rows of 12 pixels at (18, 18) give the
        // text quad {18, 18, 274, 78}, and the first outline the same rectangle moved by (-1, -1).
        ExpectRect(quad.destination, Rect{x + dx, y + dy, x + dx + atlas.GetSize(), y + dy + rows * h});
        // The source stays the same for all nine quads; only the destination moves.
        ExpectRect(quad.source, Rect{0, startRow * h, atlas.GetSize(), (startRow + rows) * h});
        EXPECT_EQ(quad.colour, i < 8 ? kOutline : kWhite);
    }
}

class LabelAtlasTest : public skarn::test::OffscreenEngineTest {
protected:
    // Runs even when an ASSERT has left the test's body early, so the scene is closed in that case
    // too.
    void TearDown() override { CGraphics::EndScene(); }

    // Line i of a ring test is i + 1 letters, so a cell's width names the line it holds.
    static std::string Line(int i) { return std::string(static_cast<size_t>(i) + 1, 'x'); }
};

TEST_F(LabelAtlasTest, LayoutRunsCellsDownTheColumns) {
    struct Case {
        int height;
        int columns;
        int rows;
        int cells;
        int columnWidth;
    };
    // Rows are whole cells only: 256 / 12 is 21 with 4 pixels left over, 256 / 14 is 18 and 256 /
    // 10 is 25. Two columns double the cells and halve the width.
    for (const Case c : {Case{12, 1, 21, 21, 256}, Case{14, 1, 18, 18, 256}, Case{10, 1, 25, 25, 256},
                         Case{12, 2, 21, 42, 128}}) {
        LabelAtlas atlas(c.height, 256, c.columns);
        EXPECT_EQ(atlas.GetRows(), c.rows);
        EXPECT_EQ(atlas.GetCellCount(), c.cells);
        EXPECT_EQ(atlas.GetColumnWidth(), c.columnWidth);
    }
    LabelAtlas ui(12, 256, 2);
    EXPECT_EQ(ui.Add("\x81\xA1", kWhite, 22), 22);  // a full-width square in column 1, row 1
    // Cell 22 is 22 - 21 = 1 down the second column, so its corner is (128, 12) and the middle of
    // a 12 pixel glyph is 6 further each way. Cells counted along the rows would put it at row 11
    // of the first column.
    EXPECT_EQ(ui.GetTexture()->GetPixel(128 + 6, 12 + 6), kWhite);
    // The top byte is alpha: the neighbouring cell in the first column is still transparent.
    EXPECT_EQ(ui.GetTexture()->GetPixel(6, 12 + 6) >> 24, 0u);
}

TEST_F(LabelAtlasTest, AddRefusesEmptyTextsUsedCellsAndMissingCells) {
    LabelAtlas atlas(14, 256, 1);
    EXPECT_EQ(atlas.Add("", kWhite, 3), -1);
    EXPECT_EQ(atlas.Add(nullptr, kWhite), -1);
    // A refused text must not occupy the cell it asked for.
    EXPECT_FALSE(atlas.IsUsed(3));
    EXPECT_EQ(atlas.Add("ALPHA", kWhite, 3), 3);
    // A half-width letter is half the font's height, 7 pixels at height 14.
    EXPECT_EQ(atlas.GetWidth(3), 5 * 7);
    EXPECT_EQ(atlas.Add("BETA", kWhite, 3), -1);
    // The refused text would have been 4 * 7 = 28 wide; the width of 35 shows the old label is
    // untouched.
    EXPECT_EQ(atlas.GetWidth(3), 5 * 7);
    // The 18 cells are 0 to 17, so 18 is the first number past the end. Of the negative numbers
    // only -1 asks for a free cell; -2 is refused.
    EXPECT_EQ(atlas.Add("X", kWhite, 18), -1);
    EXPECT_EQ(atlas.Add("X", kWhite, -2), -1);
    // -1 takes the first free cell, until none is left.
    EXPECT_EQ(atlas.Add("X", kWhite), 0);
    EXPECT_EQ(atlas.Add("X", kWhite), 1);
    // Cell 3 already holds ALPHA, so its Add is refused; after the loop every cell is used either
    // way.
    for (int cell = 2; cell < 18; ++cell) {
        atlas.Add("Y", kWhite, cell);
    }
    EXPECT_EQ(atlas.Add("Z", kWhite), -1);
    // Cell 7 is now the only free one, so the search has to find it.
    atlas.Remove(7);
    EXPECT_EQ(atlas.Add("Z", kWhite), 7);
}

TEST_F(LabelAtlasTest, RemoveClearsTheCellsPixels) {
    LabelAtlas atlas(12, 256, 1);
    ASSERT_EQ(atlas.Add("\x81\xA1\x81\xA1", 0xFFFF0000, 2), 2);  // two full-width squares
    const CTexture& texture = *atlas.GetTexture();
    // Cell 2 starts at y = 2 * 12 = 24.
    EXPECT_EQ(texture.GetPixel(6, 24 + 6), 0xFFFF0000u);
    atlas.Remove(2);
    // Numbers outside the atlas are ignored by Remove.
    atlas.Remove(-1);
    atlas.Remove(99);
    EXPECT_FALSE(atlas.IsUsed(2));
    // Looks at the cell's whole strip, rows 24 to 35 over the full width, and not just at the 24
    // pixels the two squares covered.
    for (int y = 24; y < 36; ++y) {
        for (int x = 0; x < 256; ++x) {
            ASSERT_EQ(texture.GetPixel(x, y) >> 24, 0u) << x << "," << y;
        }
    }
}

TEST_F(LabelAtlasTest, PercentSignsAreDrawnAsTyped) {
    LabelAtlas atlas(12, 256, 1);
    // Eight characters, hence the width of 8 * 6. Taken as a format string, the text would shrink
    // its doubled sign and look for arguments nobody passed.
    const char name[] = "50%d%s%%";
    ASSERT_EQ(atlas.Add(name, kWhite, 0), 0);
    EXPECT_EQ(atlas.GetWidth(0), 8 * 6);
    // The same bytes drawn without any formatting give the same pixels.
    CTexture* reference = CTexture::Create(256, 256, false);
    reference->Fill(0xFF000000);
    // Face and height have to match what the atlas draws with, or the comparison pixel by pixel
    // fails.
    CFont* font = CFont::Create("MS Gothic", 12, false, false);
    font->SetTarget(CFont::kTexture, reference);
    font->DrawPlainText(0, 0, kWhite, name);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 256; ++x) {
            ASSERT_EQ(atlas.GetTexture()->GetPixel(x, y), reference->GetPixel(x, y)) << x << "," << y;
        }
    }
    font->Release();
    reference->Release();
}

TEST_F(LabelAtlasTest, TextWiderThanItsCellIsCutAtTheCellsEdge) {
    LabelAtlas atlas(12, 256, 2);
    // Forty letters need 40 * 6 = 240 pixels but the column has 128. Uncut, the rest would run
    // into cell 21, which begins at x = 128 in the same row.
    ASSERT_EQ(atlas.Add(std::string(40, 'W').c_str(), kWhite, 0), 0);
    EXPECT_EQ(atlas.GetWidth(0), 128);
    for (int y = 0; y < 12; ++y) {
        for (int x = 128; x < 256; ++x) {
            ASSERT_EQ(atlas.GetTexture()->GetPixel(x, y) >> 24, 0u) << x << "," << y;
        }
    }
}

TEST_F(LabelAtlasTest, DrawLabelAlignsOnTheGivenEdge) {
    LabelAtlas atlas(14, 256, 1);
    atlas.Add("ABCD", kWhite, 5);
    atlas.Begin();
    atlas.DrawLabel(100, 40, 0.0f, 5, LabelAtlas::kAlignLeft);
    atlas.DrawLabel(100, 40, 0.0f, 5, LabelAtlas::kAlignRight);
    atlas.DrawLabel(100, 40, 0.0f, 5, LabelAtlas::kAlignCentre);
    // Cell 18 does not exist and -1 is no cell when drawing; neither queues a quad, which is why
    // the count below is 3.
    atlas.DrawLabel(100, 40, 0.0f, 18, LabelAtlas::kAlignLeft);
    atlas.DrawLabel(100, 40, 0.0f, -1, LabelAtlas::kAlignLeft);
    ASSERT_EQ(QuadCount(atlas), 3);
    // The label is 4 * 7 = 28 wide, so the right edge at 100 gives 72 and the centre at 100 gives
    // 86. Cell 5 lies at y = 5 * 14 = 70 in the texture.
    const int lefts[] = {100, 72, 86};
    for (int i = 0; i < 3; ++i) {
        const Quad quad = QueuedQuad(atlas, i);
        ExpectRect(quad.destination, Rect{lefts[i], 40, lefts[i] + 28, 54});
        ExpectRect(quad.source, Rect{0, 70, 28, 84});
        EXPECT_EQ(quad.colour, kWhite);
    }
    atlas.End();
}

TEST_F(LabelAtlasTest, DrawBlockReducesTheRowCountAndRefusesNegatives) {
    LabelAtlas atlas(12, 256, 1);
    atlas.Begin();
    atlas.DrawBlock(5, 6, 0.0f, 2, 23);  // 23 rows is 2 modulo 21
    atlas.DrawBlock(5, 6, 0.0f, -1, 3);
    atlas.DrawBlock(5, 6, 0.0f, 2, -3);
    // Had this been accepted, nine more quads would be in the queue.
    atlas.DrawOutlinedBlock(5, 6, 0.0f, -1, 3);
    ASSERT_EQ(QuadCount(atlas), 1);
    const Quad quad = QueuedQuad(atlas, 0);
    // Two rows of 12 from row 2: the source is 24 to 48, and the destination runs from 6 to 30.
    ExpectRect(quad.destination, Rect{5, 6, 261, 30});
    ExpectRect(quad.source, Rect{0, 24, 256, 48});
    // A second Begin empties the queue, so the outlined block is read from quad 0.
    atlas.Begin();
    atlas.DrawOutlinedBlock(5, 6, 0.0f, 0, 21);  // a whole ring fits an outlined block
    ExpectOutlinedBlock(atlas, 0, 5, 6, 0, 21);
}

TEST_F(LabelAtlasTest, RingKeepsTheNewestLines) {
    LabelAtlas atlas(12, 256, 1);
    atlas.AddLine("", kWhite);  // an empty line takes its ring slot but stays free
    EXPECT_EQ(atlas.GetRingFill(), 1);
    EXPECT_FALSE(atlas.IsUsed(0));
    for (int i = 1; i < 30; ++i) {
        atlas.AddLine(Line(i).c_str(), kWhite);
    }
    EXPECT_EQ(atlas.GetRingFill(), 21);
    // Thirty lines went in, the empty one included, and 30 modulo 21 is 9.
    EXPECT_EQ(atlas.GetRingNext(), 9);
    // Cells 0..8 hold lines 21..29, cells 9..20 lines 9..20.
    for (int cell = 0; cell < 21; ++cell) {
        const int line = cell < 9 ? cell + 21 : cell;
        EXPECT_TRUE(atlas.IsUsed(cell));
        EXPECT_EQ(atlas.GetWidth(cell), static_cast<int>(Line(line).size()) * 6) << cell;
    }
}

TEST_F(LabelAtlasTest, DrawLastLinesDrawsTheRightCells) {
    struct Case {
        const char* name;
        int lines;
        int count;
        // Expected blocks: start row, rows; the second block follows the first on screen.
        int firstStart;
        int firstRows;
        // 0 means the lines lie in one piece and a single block is enough.
        int secondRows;
    };
    // The start is the next free slot less the count, taken around the ring. After 30 lines the
    // next slot is 9, so 12 lines start at 9 - 12 + 21 = 18: three rows to the texture's end, then
    // nine from row 0. After 40 lines it is 19 and 19 - 12 = 7 needs no split. Asking for 40 is
    // cut to the 21 lines held.
    const Case cases[] = {
        {"not full, fewer than asked", 5, 12, 0, 5, 0},
        {"not full, more than asked", 15, 12, 3, 12, 0},
        {"exactly full", 21, 12, 9, 12, 0},
        {"wrapped, split", 30, 12, 18, 3, 9},
        {"wrapped, in one piece", 40, 12, 7, 12, 0},
        {"more than the ring holds", 30, 40, 9, 12, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelAtlas atlas(12, 256, 1);
        for (int i = 0; i < c.lines; ++i) {
            // The remainder keeps a line to 30 letters, 180 pixels, which fits the cell.
            atlas.AddLine(Line(i % 30).c_str(), kWhite);
        }
        atlas.Begin();
        atlas.DrawLastLines(18, 18, 0.0f, c.count);
        ASSERT_EQ(QuadCount(atlas), c.secondRows > 0 ? 18 : 9);
        ExpectOutlinedBlock(atlas, 0, 18, 18, c.firstStart, c.firstRows);
        if (c.secondRows > 0) {
            // The second block starts right below the first: three rows of 12 put it at 18 + 36 =
            // 54.
            ExpectOutlinedBlock(atlas, 9, 18, 18 + 12 * c.firstRows, 0, c.secondRows);
        }
    }
}

TEST_F(LabelAtlasTest, EndRendersTheLabels) {
    LabelAtlas atlas(14, 256, 1);
    atlas.Add("\x81\xA1", 0xFF00FF00, 0);
    atlas.Begin();
    atlas.DrawLabel(300, 300, 0.0f, 0, LabelAtlas::kAlignLeft);
    atlas.End();
    // The glyph covers 300 to 313 each way, so 307 is inside it and 330 is past it on the black
    // background.
    EXPECT_EQ(RgbAt(307, 307), 0x00FF00u);
    EXPECT_EQ(RgbAt(330, 307), 0u);
}

}  // namespace

}  // namespace skarn::client
