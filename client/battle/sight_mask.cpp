/*
 * Keeps the pixels seen by the local team as one bit each and works out in software which pixels a
 * scaled disc picture would cover. DrawRect has ShapeDisc compute the disc's row runs when the
 * width changes, then clips each run to the mask and adds it with SetRun. Runs are only ever
 * added, so Clear has to come before a new set of discs. NextPixel finds the ends of the runs when
 * the mask is read back as rectangles.
 */
#include "client/battle/sight_mask.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "client/battle/battle_scene_field.h"

namespace skarn::client {

namespace {

constexpr int kTexels = battle_scene::kSightTextureSize;
constexpr int kRadius = battle_scene::kSightRadius;
// Alpha of a texel inside the disc; the sight test lets through any alpha above zero.
constexpr int kDiscAlpha = 255;
// The sampler's texel coordinates and filter weights have eight fractional bits.
constexpr int kFractionBits = 8;
constexpr int kFractionSteps = 1 << kFractionBits;

bool InsideDisc(int column, int row) {
    // Samples at the edge of the picture can ask for texel -1 or kTexels, which wrap to the
    // opposite side. The second remainder is needed because % keeps the sign: -1 becomes kTexels -
    // 1.
    column = (column % kTexels + kTexels) % kTexels;
    row = (row % kTexels + kTexels) % kTexels;
    // Counts rows outwards from the middle, so rows kRadius - 1 and kRadius both give 0 and the
    // two halves mirror each other.
    const int k = row < kRadius ? kRadius - 1 - row : row - kRadius;
    const int half = battle_scene::SightDiscHalfWidth(k);
    return column >= kRadius - half && column < kRadius + half;
}

// The first of the two texels a bilinear sample of pixel i of a disc side pixels wide reads, and the
// second's weight: sprites put the texture's corners on pixel corners, so the pixel's centre falls on
// texel coordinate (i + 0.5) * 256 / side - 0.5, which the sampler takes in fixed point.
struct Taps {
    int first;
    int secondWeight;
};
Taps TapsOf(int pixel, int side) {
    const double at = (pixel + 0.5) * kTexels / side - 0.5;
    // Rounding down keeps the weight positive left of the first texel's centre. For pixel 0 of a
    // disc 512 wide, at is -0.25 and fixed is -64, which gives first -1 and weight 192.
    const auto fixed = static_cast<int>(std::floor(at * kFractionSteps));
    return {fixed >> kFractionBits, fixed & (kFractionSteps - 1)};
}

// The sampler's blend of two eight-bit values.
int Lerp(int from, int to, int weight) {
    // The shift rounds down, which decides the faintest edge pixels: from 0 to 255, a weight of 1
    // gives 0, not seen, and a weight of 2 gives 1, seen.
    return from + (((to - from) * weight) >> kFractionBits);
}

}  // namespace

SightMask::SightMask(int left, int top) : left_(left), top_(top), rows_(kSize) {
    // A row of 512 pixels holds at most 256 separate runs, so these lists never have to grow while
    // rectangles are merged.
    open_.reserve(kSize);
    continued_.reserve(kSize);
}

void SightMask::Clear() {
    std::fill(rows_.begin(), rows_.end(), Row{});
}

void SightMask::ShapeDisc(int side) {
    discSide_ = side;
    // A width of zero or less leaves no rows, and the loop below does not run.
    disc_.assign(static_cast<size_t>(std::max(side, 0)), DiscRow{});
    for (int y = 0; y < side; ++y) {
        const Taps rowTaps = TapsOf(y, side);
        const auto alphaAt = [&](int x) {
            const Taps columnTaps = TapsOf(x, side);
            const auto texel = [&](int dx, int dy) {
                return InsideDisc(columnTaps.first + dx, rowTaps.first + dy) ? kDiscAlpha : 0;
            };
            const int upper = Lerp(texel(0, 0), texel(1, 0), columnTaps.secondWeight);
            const int lower = Lerp(texel(0, 1), texel(1, 1), columnTaps.secondWeight);
            return Lerp(upper, lower, rowTaps.secondWeight);
        };
        DiscRow& row = disc_[static_cast<size_t>(y)];
        int x = 0;
        while (x < side && alphaAt(x) == 0) {
            ++x;
        }
        // A row that the disc misses ends with first and last both equal to side, an empty run
        // that SetRun ignores.
        row.first = x;
        while (x < side && alphaAt(x) > 0) {
            ++x;
        }
        row.last = x;
    }
}

int SightMask::DrawRect(const Rect& destination, float /*depth*/, const Rect* /*sources*/,
                        uint32_t /*colour*/, int /*stages*/) {
    const int side = destination.right - destination.left;
    // The shape depends on the width alone, so discs of one zoom share it and only a change of
    // width computes it again.
    if (side != discSide_) {
        ShapeDisc(side);
    }
    const int left = destination.left - left_;
    const int top = destination.top - top_;
    // Rows and runs outside the mask are cut off: with left at -100, a run [10, 246) becomes [0,
    // 146).
    for (int y = std::max(top, 0); y < std::min(top + side, kSize); ++y) {
        const DiscRow& disc = disc_[static_cast<size_t>(y - top)];
        SetRun(rows_[static_cast<size_t>(y)], std::max(left + disc.first, 0),
               std::min(left + disc.last, kSize));
    }
    return 1;
}

int SightMask::DrawRectRotated(const Rect& destination, float depth, const Rect* sources, uint32_t colour,
                               int /*angle*/, int /*centreX*/, int /*centreY*/, int stages) {
    return DrawRect(destination, depth, sources, colour, stages);
}

bool SightMask::Seen(int x, int y) const {
    x -= left_;
    y -= top_;
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) {
        return false;
    }
    return (rows_[static_cast<size_t>(y)][static_cast<size_t>(x / kWordBits)] >> (x % kWordBits) & 1U) != 0;
}

void SightMask::SetRun(Row& row, int first, int last) {
    if (first >= last) {
        return;
    }
    // Needs 0 <= first and last <= kSize, which DrawRect's clipping provides. Working with the
    // last pixel itself keeps a run that ends at 512 inside the final word.
    const auto from = static_cast<unsigned>(first);
    const auto to = static_cast<unsigned>(last - 1);
    const size_t firstWord = from / kWordBits;
    const size_t lastWord = to / kWordBits;
    const uint64_t head = ~uint64_t{0} << (from % kWordBits);
    const uint64_t tail = ~uint64_t{0} >> (kWordBits - 1 - to % kWordBits);
    // A run [60, 70) sets bits 60 to 63 of word 0 through head and bits 0 to 5 of word 1 through
    // tail. Within a single word both limits apply at once.
    if (firstWord == lastWord) {
        row[firstWord] |= head & tail;
        return;
    }
    row[firstWord] |= head;
    std::fill(row.begin() + static_cast<std::ptrdiff_t>(firstWord) + 1,
              row.begin() + static_cast<std::ptrdiff_t>(lastWord), ~uint64_t{0});
    row[lastWord] |= tail;
}

int SightMask::NextPixel(const Row& row, int x, bool seen) {
    for (int word = x / kWordBits; word < kRowWords; ++word) {
        uint64_t bits = seen ? row[static_cast<size_t>(word)] : ~row[static_cast<size_t>(word)];
        // Only the first word has its bits below x masked off. With pixels 60 to 69 seen, the
        // search for an unseen one from 60 must skip 0 to 59 and returns 70.
        if (word == x / kWordBits) {
            bits &= ~uint64_t{0} << (x % kWordBits);
        }
        if (bits != 0) {
            return word * kWordBits + std::countr_zero(bits);
        }
    }
    return kSize;
}

}  // namespace skarn::client
