#pragma once

// A fixed character set pre-rendered once into atlas textures and drawn as textured quads through one
// sprite batch per atlas: one quad per character and no rasteriser work per frame.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/graphics/list_base.h"
#include "engine/graphics/quad_batch.h"
#include "engine/graphics/texture.h"

namespace skarn::engine {

class CFont;
class CFontBuffer;
class CSprite;

class CFontSprite : public CListBase {
public:
    // Single bytes, then the two-byte codes 0x8140-0x9FFC and 0xE040-0xFC4E.
    static constexpr int kGlyphCount = 15310;
    static constexpr int kMaxAtlases = 256;
    static constexpr int kMaxAtlasSide = 1024;
    static constexpr int kFormatBufferBytes = 256;
    static constexpr int kAtlasStages = 2;

    struct GlyphEntry {
        int atlas = -1;  // -1: not in the set
        Rect cell;
        int a = 0;
        int b = 0;
        int c = 0;
    };

    // Atlas size for a set of the given byte length at a font size: cells of size + 2 pixels, a square
    // side of the next power of two that holds about sqrt(bytes / 2) + 1 cells, within the limits.
    struct AtlasLayout {
        int cellHeight = 0;
        int width = 0;
        int height = 0;
        int rows = 0;
        // False when a side is smaller than one cell: the font sprite stays empty.
        bool usable = false;
    };
    static AtlasLayout ComputeLayout(size_t setBytes, int size, int maxWidth, int maxHeight);

    // The glyph-table slot of a character code, or -1.
    static int GlyphIndex(unsigned code);

    // Never null. perFrame is each atlas batch's capacity in quads; alpha picks graded-alpha atlases
    // instead of colour-keyed ones.
    static CFontSprite* Create(const CFontBuffer* buffer, int perFrame, bool alpha, const char* faceName,
                               int size, bool bold, ProgressCallback progress = nullptr);
    ~CFontSprite() override;

    // Formats into the 256-byte buffer and queues one quad per character of the set, on a grid of half
    // the font size per byte; returns the string's length in bytes. Never pass text from users as the
    // format: use "%s" or DrawPlainString.
    virtual int DrawStringf(int x, int y, float depth, uint32_t colour, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    virtual int DrawPlainString(int x, int y, float depth, uint32_t colour, std::string_view text);

    // The characters of the set that a text draws at (x, y), one at a time, and where each lands.
    class GlyphWalk {
    public:
        GlyphWalk(const CFontSprite& font, int x, int y, std::string_view text);
        // False once the text is used up.
        bool Next(const GlyphEntry*& entry, Rect& destination);

    private:
        const CFontSprite& font_;
        int x_;
        int y_;
        int pen_;
        std::string_view text_;
        size_t position_ = 0;
    };
    // Calls visit(entry, destination) for each of them.
    template <typename Visit>
    void ForEachGlyph(int x, int y, std::string_view text, Visit&& visit) const {
        GlyphWalk walk(*this, x, y, text);
        const GlyphEntry* entry = nullptr;
        Rect destination;
        while (walk.Next(entry, destination)) {
            visit(*entry, destination);
        }
    }
    virtual void Reset();
    virtual void Render();

    int GetFontSize() const { return size_; }
    int GetAtlasCount() const { return static_cast<int>(batches_.size()); }
    int GetAtlasWidth() const { return layout_.width; }
    int GetAtlasHeight() const { return layout_.height; }
    int GetRowsPerAtlas() const { return layout_.rows; }
    int GetCellHeight() const { return layout_.cellHeight; }
    // Null when the character is not in the set.
    const GlyphEntry* GetGlyph(unsigned code) const;
    // The atlas's batch, which holds the atlas texture; null outside the atlases.
    CSprite* GetBatch(int atlas) const;
    CTexture* GetAtlas(int atlas) const;

private:
    CFontSprite() = default;
    void Build(const CFontBuffer& buffer, int perFrame, bool alpha, const char* faceName, bool bold,
               ProgressCallback progress);
    // Puts the character into a row of the newest atlas; false when no row has room.
    bool Place(CFont& font, std::vector<int>& rowCursors, unsigned code, int glyphIndex, int atlas);

    int size_ = 0;
    AtlasLayout layout_;
    std::vector<CSprite*> batches_;
    std::vector<GlyphEntry> glyphs_ = std::vector<GlyphEntry>(kGlyphCount);
};

}  // namespace skarn::engine
