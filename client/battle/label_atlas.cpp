/*
 * Renders text once into cells of one texture and afterwards draws it by copying rectangles from
 * there through a sprite batch. Cells are numbered down each column, so the first rows_ cells form
 * column 0, which AddLine uses as a ring of lines. Add and Remove change the texture and the
 * records of used cells and widths; the draw calls between Begin and End only read them.
 */
#include "client/battle/label_atlas.h"

#include <algorithm>

#include "common/debug/assert.h"
#include "engine/font/font.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/sprite.h"

namespace skarn::client {

using engine::Rect;

namespace {

constexpr char kLabelFace[] = "MS Gothic";
constexpr int kAlphaBlending = 1;
constexpr int kOneStage = 1;
constexpr uint32_t kBackground = 0xFF000000;
constexpr uint32_t kCleared = 0;
constexpr uint32_t kUnmodulated = 0xFFFFFFFF;
constexpr uint32_t kOutline = 0xFF000000;

constexpr int kOutlineOffsets[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};

}  // namespace

// The minimum of 1 for height and columns keeps the divisions below from dividing by zero. For
// example, height 16, size 256 and 2 columns give 16 rows, 128 pixel columns and 32 cells, with
// cell 17 at (128, 16). A size smaller than the cell height gives no cells, and InRange then
// refuses every index.
LabelAtlas::LabelAtlas(int cellHeight, int size, int columns)
    : cellHeight_(std::max(cellHeight, 1)),
      size_(std::max(size, 0)),
      columns_(std::max(columns, 1)),
      columnWidth_(size_ / columns_),
      rows_(size_ / cellHeight_),
      cellCount_(rows_ * columns_),
      used_(static_cast<size_t>(cellCount_), false),
      widths_(static_cast<size_t>(cellCount_), 0) {
    // Colour-keyed: the black fill is transparent, the one-bit text opaque.
    texture_ = CTexture::Create(size_, size_, false);
    texture_->Fill(kBackground);
    texture_->Update();
    batch_ = CSprite::Create(kBatchCapacity, kOneStage, kAlphaBlending);
    batch_->SetTexture(texture_, 0);
    font_ = CFont::Create(kLabelFace, cellHeight_, false, false);
    font_->SetTarget(CFont::kTexture, texture_);
}

LabelAtlas::~LabelAtlas() {
    // The font and the batch both refer to the texture, so it is released last.
    font_->Release();
    batch_->Release();
    texture_->Release();
}

int LabelAtlas::Add(const char* text, uint32_t colour, int cell) {
    if (text == nullptr || text[0] == '\0') {
        return -1;
    }
    if (cell == -1) {
        // The search starts at cell 0, in the ring's column, so automatically placed labels and
        // ring lines compete for the same cells.
        const auto freeCell = std::find(used_.begin(), used_.end(), false);
        if (freeCell == used_.end()) {
            return -1;
        }
        cell = static_cast<int>(freeCell - used_.begin());
    } else if (!InRange(cell) || used_[cell]) {
        return -1;
    }
    // A text wider than its cell is cut at the cell's edge, so it never reaches a neighbouring cell.
    const int x = CellX(cell);
    const int y = CellY(cell);
    const Rect cellRect{x, y, x + columnWidth_, y + cellHeight_};
    font_->SetClipRect(&cellRect);
    const int width = font_->DrawPlainText(x, y, colour, text);
    font_->SetClipRect(nullptr);
    // The stored width limits what DrawLabel copies and what Remove clears, so it must not exceed
    // the column.
    widths_[cell] = std::clamp(width, 0, columnWidth_);
    texture_->Update();
    used_[cell] = true;
    return cell;
}

void LabelAtlas::Remove(int cell) {
    if (!InRange(cell)) {
        return;
    }
    used_[cell] = false;
    const int x = CellX(cell);
    const int y = CellY(cell);
    texture_->FillRect(Rect{x, y, x + widths_[cell], y + cellHeight_}, kCleared);
    texture_->Update();
}

void LabelAtlas::AddLine(const char* text, uint32_t colour) {
    if (rows_ == 0) {
        return;
    }
    // While the ring fills, ringFill_ is the next cell and ringNext_ stays 0. Afterwards ringNext_
    // marks the oldest line: with 4 rows, six lines leave the fifth and sixth in cells 0 and 1 and
    // ringNext_ at 2. An empty text still takes its turn and leaves a blank row.
    if (ringFill_ < rows_) {
        Add(text, colour, ringFill_);
        ++ringFill_;
        return;
    }
    // Add refuses a used cell, so the old line has to go first.
    Remove(ringNext_);
    Add(text, colour, ringNext_);
    ringNext_ = (ringNext_ + 1) % rows_;
}

void LabelAtlas::Begin() {
    batch_->Reset();
}

void LabelAtlas::End() {
    batch_->Render();
}

void LabelAtlas::DrawLabel(int x, int y, float depth, int cell, int align) {
    if (!InRange(cell)) {
        return;
    }
    const int width = widths_[cell];
    if (align == kAlignRight) {
        x -= width;
    } else if (align == kAlignCentre) {
        // A label 41 pixels wide centred on x = 100 starts at 80.
        x -= width / 2;
    }
    const int sourceX = CellX(cell);
    const int sourceY = CellY(cell);
    const Rect source{sourceX, sourceY, sourceX + width, sourceY + cellHeight_};
    batch_->DrawRect(Rect{x, y, x + width, y + cellHeight_}, depth, &source, kUnmodulated, kOneStage);
}

void LabelAtlas::DrawRows(int x, int y, float depth, int startCell, int rowCount, uint32_t colour) {
    SKARN_ASSERT(InRange(startCell) && rowCount >= 0 && rowCount <= rows_,
                 "a block of rows lies in the atlas");
    if (rowCount == 0) {
        return;
    }
    const int sourceX = CellX(startCell);
    const int sourceY = CellY(startCell);
    // The copied strip reaches from the start cell's column to the right edge of the texture, so
    // it includes later columns if there are any. Callers keep the rows within one column.
    const int width = size_ - sourceX;
    const int height = rowCount * cellHeight_;
    const Rect source{sourceX, sourceY, sourceX + width, sourceY + height};
    batch_->DrawRect(Rect{x, y, x + width, y + height}, depth, &source, colour, kOneStage);
}

void LabelAtlas::DrawBlock(int x, int y, float depth, int startCell, int rowCount) {
    if (startCell < 0 || rowCount < 0 || !InRange(startCell)) {
        return;
    }
    DrawRows(x, y, depth, startCell, rowCount % rows_, kUnmodulated);
}

void LabelAtlas::DrawOutlinedBlock(int x, int y, float depth, int startCell, int rowCount) {
    if (startCell < 0 || rowCount < 0 || !InRange(startCell)) {
        return;
    }
    // The modulus is rows_ + 1 so that a full column can be drawn, as DrawLastLines asks for when
    // it shows the whole ring.
    rowCount %= rows_ + 1;
    // Eight black copies, each shifted by one pixel, form the outline; the text follows them in
    // the batch so that it covers their middle.
    for (const auto& offset : kOutlineOffsets) {
        DrawRows(x + offset[0], y + offset[1], depth, startCell, rowCount, kOutline);
    }
    DrawRows(x, y, depth, startCell, rowCount, kUnmodulated);
}

void LabelAtlas::DrawLastLines(int x, int y, float depth, int lineCount) {
    // More lines than the ring holds would repeat lines.
    lineCount = std::min(lineCount, rows_);
    // In both cases the lines lie in order of age from cell 0, so one block is enough.
    if (ringFill_ < rows_ || ringNext_ == 0) {
        if (ringFill_ < lineCount) {
            DrawOutlinedBlock(x, y, depth, 0, ringFill_);
        } else {
            DrawOutlinedBlock(x, y, depth, ringFill_ - lineCount, lineCount);
        }
        return;
    }
    // The wanted lines end just before ringNext_ and may wrap past the bottom. With 4 rows,
    // ringNext_ 2 and 3 lines, start is -1 + 4 = 3: cell 3 is drawn first, then cells 0 and 1 one
    // row lower.
    int start = ringNext_ - lineCount;
    if (start < 0) {
        start += rows_;
    }
    const int firstPart = rows_ - start;
    if (firstPart < lineCount) {
        DrawOutlinedBlock(x, y, depth, start, firstPart);
        DrawOutlinedBlock(x, y + cellHeight_ * firstPart, depth, 0, lineCount - firstPart);
    } else {
        DrawOutlinedBlock(x, y, depth, start, lineCount);
    }
}

}  // namespace skarn::client
