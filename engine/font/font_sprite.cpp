/*
 * Renders each distinct character of a set once into texture atlases, then draws text as textured
 * quads cut from them. Build sizes the atlases, has Place pack glyphs into rows, and makes one
 * batch per atlas in the same order, so an entry's atlas number is also its batch index.
 * DrawPlainString walks the text with GlyphWalk, which finds entries through GlyphIndex and moves
 * a pen, and queues quads in the batches that Render and Reset later go through.
 */
#include "engine/font/font_sprite.h"

#include <algorithm>
#include <cstdio>

#include "common/math/cmath.h"
#include "common/text/text.h"
#include "engine/font/character_codes.h"
#include "engine/font/font.h"
#include "engine/font/font_buffer.h"
#include "engine/graphics/graphics.h"
#include "engine/sprite/sprite.h"

namespace skarn::engine {

namespace {

using namespace font_codes;

constexpr unsigned kLastSingleByte = 0xFF;
constexpr unsigned kLastIndexedCode = 0xFC4E;
constexpr unsigned kFirstUpperRangeCode = 0x9FFE;
constexpr unsigned kLowerRangeShift = 32704;
constexpr unsigned kUpperRangeGap = 16449;
constexpr unsigned kCodeSpace = 65536;
constexpr int kTabSizes = 4;
// Place draws a glyph one pixel in from its cell's corner, so two extra pixels leave a one-pixel
// border on either side of the black box.
constexpr int kCellPadding = 2;
constexpr int kAlphaBlending = 1;
constexpr int kOneStage = 1;
constexpr uint32_t kGlyphColour = 0xFFFFFFFF;

int SmallestPowerOfTwoAtLeast(int value) {
    int side = 1;
    while (side < value) {
        side *= 2;
    }
    return side;
}

}  // namespace

// Estimates the character count as half the bytes, as if all were two-byte codes. For 200 bytes at
// size 16, cells are 18 high, the root of 100 is 10, and 18 * 11 = 198 rounds up to a side of 256,
// giving 14 rows. A size of -2 or less returns early, which also keeps the row division from
// dividing by zero.
CFontSprite::AtlasLayout CFontSprite::ComputeLayout(size_t setBytes, int size, int maxWidth, int maxHeight) {
    AtlasLayout layout;
    layout.cellHeight = size + kCellPadding;
    if (layout.cellHeight <= 0) {
        return layout;
    }
    const auto characters = static_cast<float>(setBytes / 2);
    const int perSide = static_cast<int>(CMath::Sqrt(characters));
    const int side = SmallestPowerOfTwoAtLeast(layout.cellHeight * (perSide + 1));
    layout.width = std::min({side, maxWidth, kMaxAtlasSide});
    layout.height = std::min({side, maxHeight, kMaxAtlasSide});
    layout.rows = layout.height / layout.cellHeight;
    layout.usable = layout.width >= layout.cellHeight && layout.height >= layout.cellHeight;
    return layout;
}

// Single bytes are their own slot. For two-byte codes, adding 32704 modulo 65536 amounts to
// subtracting 0x8040, so 0x8140 gets slot 256. Codes from 0x9FFE up first drop by 16449, which
// closes the gap between the two ranges: 0xE040 gets slot 8127 and 0xFC4E slot 15309, the last
// one. A result beyond the table, such as 32960 for code 0x100, gives -1.
int CFontSprite::GlyphIndex(unsigned code) {
    code &= kCodeSpace - 1;
    if (code > kLastIndexedCode) {
        return -1;
    }
    unsigned index = code;
    if (code > kLastSingleByte) {
        const unsigned shifted = code < kFirstUpperRangeCode ? code : code - kUpperRangeGap;
        index = (shifted + kLowerRangeShift) % kCodeSpace;
    }
    return index < static_cast<unsigned>(kGlyphCount) ? static_cast<int>(index) : -1;
}

CFontSprite* CFontSprite::Create(const CFontBuffer* buffer, int perFrame, bool alpha, const char* faceName,
                                 int size, bool bold, ProgressCallback progress) {
    auto* fontSprite = new CFontSprite();
    fontSprite->size_ = size;
    CGraphics::FontSprites().InsertTail(fontSprite);
    if (buffer != nullptr) {
        fontSprite->Build(*buffer, perFrame, alpha, faceName, bold, progress);
    }
    return fontSprite;
}

CFontSprite::~CFontSprite() {
    for (CSprite* batch : batches_) {
        batch->Release();
    }
}

void CFontSprite::Build(const CFontBuffer& buffer, int perFrame, bool alpha, const char* faceName, bool bold,
                        ProgressCallback progress) {
    const int maxSide = CGraphics::GetMaxTextureSize();
    layout_ = ComputeLayout(buffer.GetLength(), size_, maxSide, maxSide);
    if (!layout_.usable) {
        return;
    }
    CFont* font = CFont::Create(faceName, size_, false, bold, progress);
    std::vector<CTexture*> atlases;
    std::vector<int> rowCursors;
    // Only the newest atlas is ever filled: retargeting the font and zeroing the row cursors go
    // together, since the cursors describe the atlas being drawn into.
    const auto startAtlas = [&] {
        atlases.push_back(CTexture::Create(layout_.width, layout_.height, alpha, progress));
        font->SetTarget(CFont::kTexture, atlases.back());
        rowCursors.assign(static_cast<size_t>(layout_.rows), 0);
    };
    startAtlas();
    const std::string_view text = buffer.GetText();
    for (size_t position = 0; position < text.size();) {
        const unsigned code = CText::ReadChar(text, position);
        const int index = GlyphIndex(code);
        // Spaces need no quad because the pen moves without one, and an entry that already has an
        // atlas is a repeated character.
        if (code == 0 || code == kSpaceCode || code == kFullWidthSpaceCode || index < 0 ||
            glyphs_[index].atlas >= 0) {
            continue;
        }
        const int atlas = static_cast<int>(atlases.size()) - 1;
        if (Place(*font, rowCursors, code, index, atlas)) {
            continue;
        }
        // At the atlas limit the rest of the set stays without glyphs; what has been placed so far
        // is still turned into batches below.
        if (static_cast<int>(atlases.size()) == kMaxAtlases) {
            break;
        }
        startAtlas();
        // A character wider than a whole atlas row is left out.
        Place(*font, rowCursors, code, index, atlas + 1);
    }
    font->Release();
    // Glyphs went into the textures' system copies, so each is updated once, after all drawing.
    // The batch then holds the texture, and the creation reference is given up.
    for (CTexture* atlasTexture : atlases) {
        atlasTexture->Update();
        CSprite* batch = CSprite::Create(perFrame, kAtlasStages, kAlphaBlending, progress);
        batch->SetTexture(atlasTexture, 0);
        batches_.push_back(batch);
        atlasTexture->Release();
    }
}

// Takes the first row from the top with room, so a narrow glyph can still fill the end of a row
// that was too short for a wider one.
bool CFontSprite::Place(CFont& font, std::vector<int>& rowCursors, unsigned code, int glyphIndex, int atlas) {
    const font::GlyphWidths widths = font.GetCharWidths(code);
    const int cellWidth = widths.b + kCellPadding;
    for (int row = 0; row < layout_.rows; ++row) {
        int& cursor = rowCursors[static_cast<size_t>(row)];
        // The cell must end before the last pixel column: at width 256 with 18-pixel cells, 14 fit
        // and end at 252.
        if (cursor + cellWidth >= layout_.width) {
            continue;
        }
        const int top = row * layout_.cellHeight;
        font.DrawCharSmooth(cursor + 1, top + 1, kGlyphColour, code);
        glyphs_[glyphIndex] =
            GlyphEntry{atlas, Rect{cursor, top, cursor + cellWidth, top + layout_.cellHeight}, widths.a,
                       widths.b, widths.c};
        cursor += cellWidth;
        return true;
    }
    return false;
}

int CFontSprite::DrawStringf(int x, int y, float depth, uint32_t colour, const char* format, ...) {
    if (format == nullptr) {
        return 0;
    }
    char text[kFormatBufferBytes];
    va_list arguments;
    va_start(arguments, format);
    // On truncation vsnprintf returns the length the whole text would have had, so the value
    // serves only as an error check.
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0) {
        return 0;
    }
    return DrawPlainString(x, y, depth, colour, CText::Cut(text, sizeof text - 1));
}

int CFontSprite::DrawPlainString(int x, int y, float depth, uint32_t colour, std::string_view text) {
    ForEachGlyph(x, y, text, [&](const GlyphEntry& entry, const Rect& destination) {
        batches_[static_cast<size_t>(entry.atlas)]->DrawRect(destination, depth, &entry.cell, colour,
                                                             kOneStage);
    });
    // Counts bytes, not quads: "A\n" gives 2 though at most one quad is queued.
    return static_cast<int>(text.size());
}

CFontSprite::GlyphWalk::GlyphWalk(const CFontSprite& font, int x, int y, std::string_view text)
    : font_(font), x_(x), y_(y), pen_(x), text_(text) {}

// Control codes and characters without an entry only move the pen, and the loop goes on until a
// drawable one turns up. The position and pen are kept between calls.
bool CFontSprite::GlyphWalk::Next(const GlyphEntry*& entry, Rect& destination) {
    const int size = font_.size_;
    while (position_ < text_.size()) {
        const unsigned code = CText::ReadChar(text_, position_);
        switch (code) {
            case kNewlineCode:
                pen_ = x_;
                y_ += size;
                continue;
            case kTabCode:
                // A tab is a fixed jump of four font sizes, not a move to the next tab stop.
                pen_ += kTabSizes * size;
                continue;
            case kBackspaceCode:
                pen_ -= size;
                continue;
            case kSpaceCode:
                pen_ += size / 2;
                continue;
            default:
                break;
        }
        entry = font_.GetGlyph(code);
        const int left = pen_ + (entry != nullptr ? entry->a : 0);
        // The advance depends on the code's byte length, not on the glyph's widths: at size 16, 8
        // pixels for one byte and 16 for two. It applies to missing glyphs too, so the full-width
        // space, which Build skips, still takes its place.
        pen_ += code > kLastSingleByte ? size : size / 2;
        if (entry != nullptr) {
            const Rect& cell = entry->cell;
            destination = Rect{left, y_, left + (cell.right - cell.left), y_ + (cell.bottom - cell.top)};
            return true;
        }
    }
    return false;
}

void CFontSprite::Reset() {
    for (CSprite* batch : batches_) {
        batch->Reset();
    }
}

// Batches render in atlas order, so characters from different atlases need not be drawn in the
// order they were queued.
void CFontSprite::Render() {
    for (CSprite* batch : batches_) {
        batch->Render();
    }
}

const CFontSprite::GlyphEntry* CFontSprite::GetGlyph(unsigned code) const {
    const int index = GlyphIndex(code);
    // The upper check also makes every lookup null until Build has created the batches, which is
    // why Build tests the table directly for repeats.
    if (index < 0 || glyphs_[static_cast<size_t>(index)].atlas < 0 ||
        glyphs_[static_cast<size_t>(index)].atlas >= GetAtlasCount()) {
        return nullptr;
    }
    return &glyphs_[static_cast<size_t>(index)];
}

CSprite* CFontSprite::GetBatch(int atlas) const {
    return atlas >= 0 && atlas < GetAtlasCount() ? batches_[static_cast<size_t>(atlas)] : nullptr;
}

CTexture* CFontSprite::GetAtlas(int atlas) const {
    const CSprite* batch = GetBatch(atlas);
    return batch != nullptr ? batch->GetTexture(0) : nullptr;
}

}  // namespace skarn::engine
