#pragma once

// Short texts rendered once into cells of a texture and then drawn as sprites; the first column can
// also serve as a ring of the most recent lines, drawn oldest first with a black outline.

#include <cstdint>
#include <vector>

#include "engine/graphics/quad_batch.h"

namespace skarn::engine {
class CFont;
class CSprite;
class CTexture;
}  // namespace skarn::engine

namespace skarn::client {

using engine::CFont;
using engine::CSprite;
using engine::CTexture;

class LabelAtlas {
public:
    static constexpr int kBatchCapacity = 256;

    enum Align { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2 };

    // Cells of cellHeight pixels in a size x size texture split into columns.
    LabelAtlas(int cellHeight, int size, int columns);
    ~LabelAtlas();
    LabelAtlas(const LabelAtlas&) = delete;
    LabelAtlas& operator=(const LabelAtlas&) = delete;

    // Renders the text (drawn as typed, never as a format) into the cell, or into the first free cell
    // for -1; returns the cell, or -1 for an empty text, a used or missing cell, or a full atlas.
    int Add(const char* text, uint32_t colour, int cell = -1);
    void Remove(int cell);
    // Appends a line to the ring, replacing the oldest once the ring is full.
    void AddLine(const char* text, uint32_t colour);

    // The draw operations below are valid between Begin and End.
    void Begin();
    void End();
    void DrawLabel(int x, int y, float depth, int cell, int align);
    void DrawBlock(int x, int y, float depth, int startCell, int rowCount);
    void DrawOutlinedBlock(int x, int y, float depth, int startCell, int rowCount);
    // The newest lines of the ring, oldest at the top.
    void DrawLastLines(int x, int y, float depth, int lineCount);

    int GetCellHeight() const { return cellHeight_; }
    int GetSize() const { return size_; }
    int GetColumnWidth() const { return columnWidth_; }
    int GetRows() const { return rows_; }
    int GetCellCount() const { return cellCount_; }
    bool IsUsed(int cell) const { return InRange(cell) && used_[cell]; }
    int GetWidth(int cell) const { return InRange(cell) ? widths_[cell] : 0; }
    int GetRingFill() const { return ringFill_; }
    int GetRingNext() const { return ringNext_; }
    CTexture* GetTexture() const { return texture_; }
    CSprite* GetBatch() const { return batch_; }

private:
    bool InRange(int cell) const { return cell >= 0 && cell < cellCount_; }
    int CellX(int cell) const { return cell / rows_ * columnWidth_; }
    int CellY(int cell) const { return cell % rows_ * cellHeight_; }
    void DrawRows(int x, int y, float depth, int startCell, int rowCount, uint32_t colour);

    int cellHeight_;
    int size_;
    int columns_;
    int columnWidth_;
    int rows_;
    int cellCount_;
    std::vector<bool> used_;
    std::vector<int> widths_;
    int ringFill_ = 0;
    int ringNext_ = 0;
    CTexture* texture_ = nullptr;
    CSprite* batch_ = nullptr;
    CFont* font_ = nullptr;
};

}  // namespace skarn::client
