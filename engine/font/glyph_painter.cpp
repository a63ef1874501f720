/*
 * Copies glyph bitmaps into locked pixels, with no blending against what is there. Both painters
 * share PaintGlyph, which clips the box through ClipGlyph and passes each visible pixel with its
 * level to a small writer function; the two differ only in that writer.
 */
#include "engine/font/glyph_painter.h"

#include <algorithm>

namespace skarn::engine::font {
namespace {

constexpr uint32_t kRgbMask = 0x00FFFFFF;
constexpr uint32_t kOpaque = 0xFF000000;
constexpr int kAlphaShift = 24;

// Calls write(pixel, level) for every pixel of the glyph's visible part.
template <typename Write>
bool PaintGlyph(const PixelTarget& target, const GlyphBitmap& glyph, int left, int top, Write write) {
    GlyphClip clip;
    if (!ClipGlyph(target, left, top, glyph.width, glyph.height, clip)) {
        return false;
    }
    for (int y = clip.top; y < clip.bottom; ++y) {
        // The row offset is widened before the multiplication, so a large target cannot overflow
        // int.
        uint32_t* row = target.pixels + static_cast<ptrdiff_t>(y) * target.pitch;
        const int glyphY = clip.sourceY + (y - clip.top);
        for (int x = clip.left; x < clip.right; ++x) {
            write(row[x], glyph.Level(clip.sourceX + (x - clip.left), glyphY));
        }
    }
    return true;
}

}  // namespace

// An 8-pixel-wide glyph at left -3 gives left 0, right 5 and sourceX 3, so its first three columns
// are skipped. The fields are filled in even when the result is false.
bool ClipGlyph(const PixelTarget& target, int left, int top, int width, int height, GlyphClip& clip) {
    clip.left = std::max(left, 0);
    clip.top = std::max(top, 0);
    clip.right = std::min(left + width, target.width);
    clip.bottom = std::min(top + height, target.height);
    clip.sourceX = clip.left - left;
    clip.sourceY = clip.top - top;
    return target.pixels != nullptr && clip.left < clip.right && clip.top < clip.bottom;
}

bool PaintOneBitGlyph(const PixelTarget& target, const GlyphBitmap& glyph, int left, int top,
                      uint32_t colour) {
    const uint32_t ink = (colour & kRgbMask) | kOpaque;
    return PaintGlyph(target, glyph, left, top, [ink](uint32_t& pixel, uint8_t level) {
        if (level != 0) {
            pixel = ink;
        }
    });
}

bool PaintGreyGlyph(const PixelTarget& target, const GlyphBitmap& glyph, int left, int top, uint32_t colour) {
    const uint32_t rgb = colour & kRgbMask;
    return PaintGlyph(target, glyph, left, top, [rgb](uint32_t& pixel, uint8_t level) {
        // The level is capped so that it cannot index past the alpha table; level 8 gives alpha
        // 127.
        pixel = (static_cast<uint32_t>(kGreyAlpha[std::min<int>(level, kGreyLevelMax)]) << kAlphaShift) | rgb;
    });
}

}  // namespace skarn::engine::font
