#pragma once

// Writes glyph bitmaps into 32-bit ARGB pixels (0xAARRGGBB), clipped to the target.

#include <array>
#include <cstdint>

#include "engine/font/glyph_rasteriser.h"

namespace skarn::engine::font {

// Alpha of each grey level: truncate(level * 255 / 16).
inline constexpr std::array<uint8_t, kGreyLevelMax + 1> kGreyAlpha = [] {
    std::array<uint8_t, kGreyLevelMax + 1> alpha{};
    for (int level = 0; level <= kGreyLevelMax; ++level) {
        alpha[level] = static_cast<uint8_t>(level * 255 * 0.0625);
    }
    return alpha;
}();

// Locked pixels of a target; pitch in pixels.
struct PixelTarget {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

// The part of a glyph box that lies on the target and where it comes from in the glyph.
struct GlyphClip {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int sourceX = 0;
    int sourceY = 0;
};

// Cuts the box (left, top)-(left + width, top + height) to the target; false when nothing is left.
bool ClipGlyph(const PixelTarget& target, int left, int top, int width, int height, GlyphClip& clip);

// One-bit glyph with its box at (left, top): every set pixel takes the colour made opaque, the others
// stay as they are. Returns false when the glyph lies wholly off the target.
bool PaintOneBitGlyph(const PixelTarget& target, const GlyphBitmap& glyph, int left, int top,
                      uint32_t colour);

// Grey glyph with its box at (left, top): every pixel of the box is replaced by the colour with the
// level's alpha, so empty pixels become transparent.
bool PaintGreyGlyph(const PixelTarget& target, const GlyphBitmap& glyph, int left, int top, uint32_t colour);

}  // namespace skarn::engine::font
