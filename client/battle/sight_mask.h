#pragma once

// What the local team sees of the battle view: the union of its sight discs, kept as rows of bits and
// handed to the device as plain rectangles. Stamping a disc picture per unit would fill up to 400
// discs of 256 x 256 pixels a frame, most of them over one another.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/graphics/quad_batch.h"

namespace skarn::client {

using engine::IQuadBatch;
using engine::Rect;

class SightMask final : public IQuadBatch {
public:
    static constexpr int kSize = 512;

    // The mask's top-left pixel is (left, top) of the destinations and rectangles.
    SightMask(int left, int top);

    // Nothing seen.
    void Clear();
    // The sight disc over the destination, whose width gives the zoom: the pixels that the 256 x 256
    // disc picture covers when a sprite samples it there.
    int DrawRect(const Rect& destination, float depth, const Rect* sources, uint32_t colour,
                 int stages) override;
    // Discs look the same turned.
    int DrawRectRotated(const Rect& destination, float depth, const Rect* sources, uint32_t colour, int angle,
                        int centreX, int centreY, int stages) override;

    // (x, y) in the destinations' coordinates.
    bool Seen(int x, int y) const;
    // Calls fill(const Rect&) once for each rectangle of the seen pixels; a run of a row that the next
    // row repeats grows its rectangle rather than starting one.
    template <typename Fill>
    void ForEachSeenRect(Fill&& fill) const;

private:
    static constexpr int kWordBits = 64;
    static constexpr int kRowWords = kSize / kWordBits;
    using Row = std::array<uint64_t, kRowWords>;
    // The seen pixels of each row of a disc drawn side pixels wide, as [first, last) from its left.
    struct DiscRow {
        int first = 0;
        int last = 0;
    };

    void ShapeDisc(int side);
    static void SetRun(Row& row, int first, int last);
    // The first pixel at or after x that is seen (or not), kSize when none is.
    static int NextPixel(const Row& row, int x, bool seen);
    // Closes the open rectangles that the row's runs do not continue and opens the new ones.
    template <typename Fill>
    void MergeRow(int y, Fill& fill) const;

    int left_;
    int top_;
    std::vector<Row> rows_;
    int discSide_ = 0;
    std::vector<DiscRow> disc_;
    // Rectangles still growing downwards, by left edge; scratch of ForEachSeenRect.
    mutable std::vector<Rect> open_;
    mutable std::vector<Rect> continued_;
};

template <typename Fill>
void SightMask::MergeRow(int y, Fill& fill) const {
    continued_.clear();
    std::size_t next = 0;
    const auto closeBefore = [&](int first, int last) {
        while (next < open_.size() &&
               (open_[next].left < first || (open_[next].left == first && open_[next].right != last))) {
            const Rect& closed = open_[next++];
            fill(Rect{closed.left + left_, closed.top + top_, closed.right + left_, closed.bottom + top_});
        }
    };
    if (y < kSize) {
        const Row& row = rows_[static_cast<std::size_t>(y)];
        for (int first = NextPixel(row, 0, true); first < kSize;) {
            const int last = NextPixel(row, first, false);
            closeBefore(first, last);
            if (next < open_.size() && open_[next].left == first) {
                Rect grown = open_[next++];
                grown.bottom = y + 1;
                continued_.push_back(grown);
            } else {
                continued_.push_back(Rect{first, y, last, y + 1});
            }
            first = last < kSize ? NextPixel(row, last, true) : kSize;
        }
    }
    closeBefore(kSize + 1, kSize + 1);
    open_.swap(continued_);
}

template <typename Fill>
void SightMask::ForEachSeenRect(Fill&& fill) const {
    open_.clear();
    for (int y = 0; y <= kSize; ++y) {
        MergeRow(y, fill);
    }
}

}  // namespace skarn::client
