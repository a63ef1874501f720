#pragma once

// Glyphs of one font at one pixel height, by Shift-JIS character code: widths in the A/B/C form of the
// classic Windows font service and glyph bitmaps with one bit or 17 grey levels per pixel. FreeType
// stays behind this header.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace skarn::engine::font {

// Grey glyph levels run from 0 (no ink) to this value (full ink).
inline constexpr int kGreyLevelMax = 16;

struct GlyphWidths {
    int a = 0;  // left bearing: pen to the black box
    int b = 0;  // black-box width
    int c = 0;  // advance - a - b
};

// One glyph bitmap, one byte per pixel, rows top down: 0 or 1 for one-bit glyphs, 0..16 for grey ones.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int originY = 0;  // rows from the top of the box up to the baseline
    std::vector<uint8_t> levels;

    uint8_t Level(int x, int y) const { return levels[static_cast<size_t>(y) * width + x]; }
};

class GlyphRasteriser {
public:
    // The face name as the game spells it ("MS Gothic", ...); empty pointer when no font can be opened.
    static std::unique_ptr<GlyphRasteriser> Open(std::string_view faceName, int height, bool italic,
                                                 bool bold);
    ~GlyphRasteriser();
    GlyphRasteriser(const GlyphRasteriser&) = delete;
    GlyphRasteriser& operator=(const GlyphRasteriser&) = delete;

    // Cell height (ascent plus descent) and ascent, in pixels.
    int Height() const { return height_; }
    int Ascent() const { return ascent_; }

    // Control codes and codes that do not map to a character have zero widths and no ink.
    const GlyphWidths& Widths(unsigned code);
    const GlyphBitmap& Glyph(unsigned code, bool grey);

private:
    struct Face;
    struct Entry;

    GlyphRasteriser(std::unique_ptr<Face> face, int height, int ascent);
    Entry& Lookup(unsigned code);

    std::unique_ptr<Face> face_;
    int height_;
    int ascent_;
    std::vector<std::unique_ptr<Entry>> entries_;  // by code, filled on first use
};

}  // namespace skarn::engine::font
