/*
 * Resolves a family name to a font file through fontconfig, opens it with FreeType and measures or
 * paints UTF-8 text with it. A Font comes into being only through Find, which returns null unless
 * the lookup and the opening both succeed. Measuring and drawing share one FreeType face, and each
 * sets the pixel size before loading glyphs, so neither depends on the size the previous call left
 * behind.
 */
#include "assets/generator/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <vector>

namespace skarn::assets {

// Owns both FreeType handles. Either may still be null when opening stopped halfway, so the
// destructor tests each one.
struct Font::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~Face() {
        // The face goes first: closing the library also destroys the faces that belong to it, and
        // releasing one afterwards would touch freed memory.
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

namespace {

std::string FindFontFile(const char* family) {
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* matchedFamily = nullptr;
    FcChar8* path = nullptr;
    // Fontconfig offers its closest substitute for an unknown family, so a match alone proves
    // nothing. The first family name of the result must equal the requested one exactly, including
    // upper and lower case; otherwise the file stays empty.
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(matchedFamily)) == family &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        // The path points into the matched pattern, so it is copied before that pattern is
        // destroyed.
        file = reinterpret_cast<char*>(path);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    // The generator asks once; letting the library go keeps leak checkers quiet.
    FcFini();
    return file;
}

// The code points of a UTF-8 text (well-formed input only: the generator's own literals).
std::vector<uint32_t> CodePoints(const std::string& text) {
    std::vector<uint32_t> points;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        // The mask strips the length bits from the lead byte. For the bytes C3 A9, one byte
        // follows, C3 & 1F leaves 3, and the loop forms (3 << 6) | 29 hex, which is E9.
        uint32_t point = extra == 0 ? lead : lead & (0x3Fu >> extra);
        for (++i; extra > 0 && i < text.size(); --extra, ++i) {
            point = (point << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
        }
        points.push_back(point);
    }
    return points;
}

}  // namespace

std::unique_ptr<Font> Font::Find(const char* family) {
    const std::string file = FindFontFile(family);
    if (file.empty()) {
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    // On failure the early return destroys the Face, which closes the library if it was already
    // open.
    if (FT_Init_FreeType(&face->library) != 0 ||
        FT_New_Face(face->library, file.c_str(), 0, &face->face) != 0) {
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<Font>(new Font(std::move(face)));
}

Font::Font(std::unique_ptr<Face> face) : face_(std::move(face)) {}

// Defined here because destroying the unique_ptr needs the complete Face type, which the header
// only declares.
Font::~Font() = default;

int Font::Measure(const std::string& text, int pixelSize, int letterSpacing) const {
    FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(pixelSize));
    int width = 0;
    const std::vector<uint32_t> points = CodePoints(text);
    for (size_t i = 0; i < points.size(); ++i) {
        if (FT_Load_Char(face_->face, points[i], FT_LOAD_DEFAULT) == 0) {
            // FreeType gives advances in 1/64 pixel, so the shift keeps whole pixels: 640 becomes
            // 10.
            width += static_cast<int>(face_->face->glyph->advance.x >> 6);
        }
        // Spacing counts only between characters: three characters with a spacing of 3 add 6.
        if (i + 1 < points.size()) {
            width += letterSpacing;
        }
    }
    return width;
}

void Font::Draw(Layer& layer, const std::string& text, int x, int baseline, int pixelSize, const Paint& paint,
                int letterSpacing) const {
    FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(pixelSize));
    int pen = x;
    for (const uint32_t point : CodePoints(text)) {
        if (FT_Load_Char(face_->face, point, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot glyph = face_->face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned column = 0; column < bitmap.width; ++column) {
                // Rows lie pitch bytes apart, which can be more than the width. The row is cast to
                // int because pitch is signed and a negative one would wrap in unsigned
                // arithmetic.
                const float coverage =
                    static_cast<float>(
                        bitmap.buffer[static_cast<int>(row) * bitmap.pitch + static_cast<int>(column)]) /
                    255.0f;
                const int px = pen + glyph->bitmap_left + static_cast<int>(column);
                // bitmap_top counts upwards from the baseline while y grows downwards, hence the
                // subtraction: baseline 106 with a top of 36 starts at row 70.
                const int py = baseline - glyph->bitmap_top + static_cast<int>(row);
                // The paint is sampled at the pixel's centre in layer coordinates, so a gradient
                // runs across the whole text instead of starting anew in each glyph.
                layer.Blend(px, py, paint(static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f),
                            coverage);
            }
        }
        pen += static_cast<int>(glyph->advance.x >> 6) + letterSpacing;
    }
}

void Font::DrawCentred(Layer& layer, const std::string& text, float centreX, float centreY, int pixelSize,
                       const Paint& paint, int letterSpacing) const {
    const int width = Measure(text, pixelSize, letterSpacing);
    // Capitals and digits of this face stand about 0.73 em tall.
    const float capHeight = 0.73f * static_cast<float>(pixelSize);
    const int x = static_cast<int>(std::lround(centreX - static_cast<float>(width) / 2.0f));
    // Half the capital height goes below the centre: size 20 gives 14.6, so a centre of 50 puts
    // the baseline at 57.3, rounded to 57.
    const int baseline = static_cast<int>(std::lround(centreY + capHeight / 2.0f));
    Draw(layer, text, x, baseline, pixelSize, paint, letterSpacing);
}

}  // namespace skarn::assets
