#pragma once

// Whole strings of a font sprite, composed once into a texture of their own and drawn as one quad
// each instead of one quad a character: a software renderer sets every quad up on the calling
// thread. The texture also holds a copy of the font's glyphs; a string that cannot be composed
// exactly (glyphs with partial alpha over one another), that is longer than 15 bytes or that no
// longer fits is drawn from that copy glyph by glyph, so that every string keeps its place in the
// drawing order. Nothing is allocated after construction.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/graphics/quad_batch.h"

namespace skarn::engine {

class CFontSprite;
class CSprite;
class CTexture;

class CStringCache {
public:
    // perFrame is the batch's capacity in quads. A font sprite whose glyphs need more than one atlas,
    // or more room than the texture has, is drawn by the font sprite itself.
    CStringCache(CFontSprite& font, int perFrame, int width, int height);
    ~CStringCache();
    CStringCache(const CStringCache&) = delete;
    CStringCache& operator=(const CStringCache&) = delete;

    // Drops the queued quads; once the texture is full, also the strings it holds.
    void Reset();
    // Queues the string as the font sprite's DrawPlainString would draw it.
    void DrawPlainString(int x, int y, float depth, uint32_t colour, std::string_view text);
    // Uploads what was composed since the last call and draws the queued quads.
    void Render();

    int GetStringCount() const { return stringCount_; }

private:
    struct Composed {
        // Where the string lies in the texture (empty: drawn glyph by glyph), and its offset from the pen.
        Rect source;
        int left = 0;
        int top = 0;
    };
    static constexpr size_t kMaxKeyBytes = 15;
    static constexpr size_t kSlots = 4096;
    static constexpr int kMaxStrings = 3 * kSlots / 4;
    struct Slot {
        uint8_t length = 0;  // 0: empty
        std::array<char, kMaxKeyBytes> key{};
        Composed composed;
    };

    // The slot that holds the text, or the empty one it would go into.
    Slot& Find(std::string_view text);

    // Puts the string on the shelf; an empty source when it cannot be composed or does not fit.
    Composed Compose(std::string_view text);
    void DrawGlyphs(int x, int y, float depth, uint32_t colour, std::string_view text);

    CFontSprite& font_;
    CTexture* texture_ = nullptr;
    CSprite* batch_ = nullptr;
    int glyphsHeight_ = 0;
    // The strings' shelf: the next free place, below the glyphs' copy.
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
    bool full_ = false;
    Rect dirty_{};
    std::vector<Slot> slots_;
    int stringCount_ = 0;
    // Which texels of the string being composed already hold a glyph's.
    std::vector<uint8_t> written_;
};

}  // namespace skarn::engine
