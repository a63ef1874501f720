/*
 * Draws short texts into a layer from a built-in table of seven-row bitmap glyphs, without any
 * font file. Measuring and drawing look characters up in the same table and skip the same unknown
 * ones, so the width used for centring agrees with what is painted.
 */
#include "assets/generator/pixel_font.h"

#include <cmath>
#include <cstring>

namespace skarn::assets {

namespace {

constexpr int kGlyphHeight = 7;
constexpr int kSpacing = 1;

struct Glyph {
    char character;
    int width;
    const char* rows[kGlyphHeight];
};

// Each row string must be as long as the glyph's width, because drawing reads that many characters
// from it without looking for the end.
constexpr Glyph kGlyphs[] = {
    {'0', 4, {".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."}},
    {'1', 3, {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'2', 4, {".##.", "#..#", "...#", "..#.", ".#..", "#...", "####"}},
    {'3', 4, {"###.", "...#", "...#", ".##.", "...#", "...#", "###."}},
    {'4', 4, {"..#.", ".##.", "#.#.", "#.#.", "####", "..#.", "..#."}},
    {'5', 4, {"####", "#...", "###.", "...#", "...#", "#..#", ".##."}},
    {'6', 4, {".##.", "#...", "#...", "###.", "#..#", "#..#", ".##."}},
    {'7', 4, {"####", "...#", "..#.", "..#.", ".#..", ".#..", ".#.."}},
    {'8', 4, {".##.", "#..#", "#..#", ".##.", "#..#", "#..#", ".##."}},
    {'9', 4, {".##.", "#..#", "#..#", ".###", "...#", "...#", ".##."}},
    {'x', 5, {".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "....."}},
};

const Glyph* Find(char character) {
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.character == character) {
            return &glyph;
        }
    }
    return nullptr;
}

}  // namespace

int PixelTextWidth(const std::string& text) {
    int width = 0;
    for (const char character : text) {
        if (const Glyph* glyph = Find(character)) {
            // The gap goes in front of each glyph except the first, so "12" measures 3 + 1 + 4 =
            // 8.
            width += (width > 0 ? kSpacing : 0) + glyph->width;
        }
    }
    return width;
}

void DrawPixelText(Layer& layer, const std::string& text, float centreX, float centreY, Colour colour,
                   Colour shadow) {
    int x = static_cast<int>(std::lround(centreX - static_cast<float>(PixelTextWidth(text)) / 2.0f));
    // The odd height puts the top on a half pixel for a whole centre, and lround moves halves away
    // from zero: a centre of 10 gives 6.5 and then row 7.
    const int top = static_cast<int>(std::lround(centreY - kGlyphHeight / 2.0f));
    for (const char character : text) {
        const Glyph* glyph = Find(character);
        if (glyph == nullptr) {
            continue;
        }
        for (const Colour& ink : {shadow, colour}) {
            const int offset = &ink == &shadow ? 1 : 0;
            for (int row = 0; row < kGlyphHeight; ++row) {
                for (int column = 0; column < glyph->width; ++column) {
                    if (glyph->rows[row][column] == '#') {
                        layer.Blend(x + column + offset, top + row + offset, ink, 1.0f);
                    }
                }
            }
        }
        // The gap added after the last glyph is not part of the measured width, but nothing is
        // drawn there.
        x += glyph->width + kSpacing;
    }
}

}  // namespace skarn::assets
