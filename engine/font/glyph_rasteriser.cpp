/*
 * Turns Shift-JIS codes into glyph bitmaps and A/B/C widths of one font at one cell height. Open
 * finds and sizes the font and returns nothing when a step fails, so an existing object has a
 * usable face. Widths and Glyph both go through Lookup, which on a code's first use renders it in
 * one-bit and grey form together and keeps the result in a table indexed by code. Failures leave a
 * blank entry there too, so no code is rendered twice.
 */
#include "engine/font/glyph_rasteriser.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>

#include "common/text/encoding.h"
#include "engine/font/font_face.h"

namespace skarn::engine::font {
namespace {

constexpr unsigned kCodeCount = 65536;
constexpr unsigned kFirstPrintable = 32;

// The Unicode character of a Shift-JIS code, 0 when it has none.
char32_t ToUnicode(unsigned code) {
    return text::Cp932CharToCodePoint(code).value_or(0);
}

// Copies a rendered FreeType bitmap into our one-byte-per-pixel form.
GlyphBitmap Convert(const FT_BitmapGlyph glyph, bool grey) {
    const FT_Bitmap& source = glyph->bitmap;
    GlyphBitmap bitmap;
    bitmap.width = static_cast<int>(source.width);
    bitmap.height = static_cast<int>(source.rows);
    bitmap.originY = glyph->top;
    bitmap.levels.resize(static_cast<size_t>(bitmap.width) * bitmap.height);
    const int pitch = std::abs(source.pitch);
    for (int y = 0; y < bitmap.height; ++y) {
        // A negative pitch means that the buffer starts with the bottom row; reading it in reverse
        // keeps the result top down.
        const int sourceRow = source.pitch >= 0 ? y : bitmap.height - 1 - y;
        const uint8_t* row = source.buffer + static_cast<ptrdiff_t>(sourceRow) * pitch;
        for (int x = 0; x < bitmap.width; ++x) {
            uint8_t level = 0;
            if (grey) {
                // Rounds coverage to the nearest of the 17 levels: 7 gives 239 / 255 = 0, 8 gives
                // 255 / 255 = 1 and 255 gives 16.
                level = static_cast<uint8_t>((row[x] * kGreyLevelMax + 127) / 255);
            } else {
                // One-bit rows pack eight pixels a byte, leftmost in the highest bit: pixel 10 is
                // byte 1 shifted right by 5.
                level = (row[x / 8] >> (7 - x % 8)) & 1;
            }
            bitmap.levels[static_cast<size_t>(y) * bitmap.width + x] = level;
        }
    }
    return bitmap;
}

}  // namespace

struct GlyphRasteriser::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool italic = false;
    bool bold = false;

    // The face belongs to the library and has to go first. The null checks cover an Open that
    // stopped halfway.
    ~Face() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

struct GlyphRasteriser::Entry {
    GlyphWidths widths;
    GlyphBitmap oneBit;
    GlyphBitmap grey;
};

std::unique_ptr<GlyphRasteriser> GlyphRasteriser::Open(std::string_view faceName, int height, bool italic,
                                                       bool bold) {
    if (height <= 0) {
        return nullptr;
    }
    const std::string file = ResolveFontFile(faceName);
    if (file.empty()) {
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    face->italic = italic;
    face->bold = bold;
    if (FT_Init_FreeType(&face->library) != 0 ||
        FT_New_Face(face->library, file.c_str(), 0, &face->face) != 0 || !FT_IS_SCALABLE(face->face)) {
        return nullptr;
    }
    FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
    // The height is the cell (ascent plus descent), as the classic font service takes it.
    const FT_Face ft = face->face;
    // The descender is normally negative, so the difference is the full cell. The em stands in
    // when that is not positive, which keeps the divisions below valid.
    const int cellUnits = ft->ascender - ft->descender > 0 ? ft->ascender - ft->descender : ft->units_per_EM;
    // FreeType wants the em size in 64ths of a pixel, not the cell. With an em of 2048, ascender
    // 2048 and descender -512, a height of 20 gives 64 * 20 * 2048 / 2560 = 1024, an em of 16
    // pixels.
    const FT_F26Dot6 emSize =
        static_cast<FT_F26Dot6>(std::lround(64.0 * height * ft->units_per_EM / cellUnits));
    // At 72 dpi a point is one pixel; width 0 means the same as the height.
    if (FT_Set_Char_Size(ft, 0, emSize, 72, 72) != 0) {
        return nullptr;
    }
    const int ascent = static_cast<int>(std::lround(static_cast<double>(height) * ft->ascender / cellUnits));
    return std::unique_ptr<GlyphRasteriser>(new GlyphRasteriser(std::move(face), height, ascent));
}

GlyphRasteriser::GlyphRasteriser(std::unique_ptr<Face> face, int height, int ascent)
    : face_(std::move(face)), height_(height), ascent_(ascent), entries_(kCodeCount) {}

GlyphRasteriser::~GlyphRasteriser() = default;

const GlyphWidths& GlyphRasteriser::Widths(unsigned code) {
    return Lookup(code).widths;
}

const GlyphBitmap& GlyphRasteriser::Glyph(unsigned code, bool grey) {
    Entry& entry = Lookup(code);
    return grey ? entry.grey : entry.oneBit;
}

GlyphRasteriser::Entry& GlyphRasteriser::Lookup(unsigned code) {
    // Keeps the index inside the table: a code of 0x10041 is looked up as 0x0041.
    code &= kCodeCount - 1;
    if (entries_[code]) {
        return *entries_[code];
    }
    // Stored before the steps that can fail, so an early return leaves a blank entry behind.
    // Entries live on the heap and are not replaced, so references handed out stay valid as long
    // as the rasteriser.
    entries_[code] = std::make_unique<Entry>();
    Entry& entry = *entries_[code];
    const char32_t character = code < kFirstPrintable ? 0 : ToUnicode(code);
    if (character == 0) {
        return entry;
    }
    const FT_Face ft = face_->face;
    const FT_UInt index = FT_Get_Char_Index(ft, character);
    // Embedded bitmaps are refused because slanting and both renderings start from the outline.
    if (FT_Load_Glyph(ft, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0 ||
        ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return entry;
    }
    if (face_->italic) {
        FT_GlyphSlot_Oblique(ft->glyph);
    }
    if (face_->bold) {
        FT_GlyphSlot_Embolden(ft->glyph);
    }
    // Rounds 26.6 fixed point to whole pixels: 544 (8.5) gives 576 >> 6 = 9. It is read after the
    // bold step, which can change the advance.
    const int advance = static_cast<int>((ft->glyph->advance.x + 32) >> 6);
    FT_Glyph outline = nullptr;
    if (FT_Get_Glyph(ft->glyph, &outline) != 0) {
        return entry;
    }
    for (const bool grey : {false, true}) {
        FT_Glyph rendered = nullptr;
        // Rendering replaces the glyph it is given, so each mode works on its own copy of the
        // outline.
        if (FT_Glyph_Copy(outline, &rendered) != 0) {
            continue;
        }
        if (FT_Glyph_To_Bitmap(&rendered, grey ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO, nullptr, 1) ==
            0) {
            const auto bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(rendered);
            (grey ? entry.grey : entry.oneBit) = Convert(bitmapGlyph, grey);
            if (grey) {
                entry.widths.a = bitmapGlyph->left;
            }
        }
        FT_Done_Glyph(rendered);
    }
    FT_Done_Glyph(outline);
    entry.widths.b = std::max(entry.grey.width, entry.oneBit.width);
    // The three widths add up to the advance: advance 9, a = 1 and b = 7 leave c = 1. It is
    // negative when the ink reaches past the advance.
    entry.widths.c = advance - entry.widths.a - entry.widths.b;
    return entry;
}

}  // namespace skarn::engine::font
