/*
 * Draws strings through a sprite batch, using one texture that holds the font's glyphs at the top
 * and finished strings on shelves below. DrawPlainString looks the text up in a hash table,
 * composes it on first sight and queues one quad, or one quad a glyph when there is no composed
 * form. Composing only changes the texture's locked texels; Render uploads the changed area before
 * it draws the queue. When the table or the texture fills up, full_ stops further composing until
 * Reset empties the cache. A null batch_ means that calls are passed on to the font sprite.
 */
#include "engine/font/string_cache.h"

#include <algorithm>

#include "engine/font/font_sprite.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/sprite.h"

namespace skarn::engine {

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000;
constexpr int kOneStage = 1;
constexpr int kAlphaBlending = 1;

bool Opaque(uint32_t texel) {
    return (texel & kAlphaMask) == kAlphaMask;
}

// A first rectangle without width counts as empty, so a zeroed Rect can start a running union:
// with {5, 2, 9, 8} it gives just that, not {0, 0, 9, 8}. The second one is not tested.
Rect Union(const Rect& a, const Rect& b) {
    if (a.right <= a.left) {
        return b;
    }
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace

// An early return leaves batch_ null, which the other methods take as the sign to use the font
// sprite. written_ has one byte for each texel of the texture, so a string that fits the texture
// fits it as well.
CStringCache::CStringCache(CFontSprite& font, int perFrame, int width, int height)
    : font_(font),
      slots_(kSlots),
      written_(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0))) {
    CTexture* glyphs = font.GetAtlasCount() == 1 ? font.GetAtlas(0) : nullptr;
    if (glyphs == nullptr) {
        return;
    }
    texture_ = CTexture::Create(width, height, glyphs->GetFormat() != TextureFormat::kColourKey);
    if (!texture_->IsLoaded() || glyphs->GetImageWidth() > width || glyphs->GetImageHeight() > height) {
        texture_->Release();
        texture_ = nullptr;
        return;
    }
    texture_->Fill(0);
    // The glyphs' copy at the top left, texel for texel.
    texture_->CopyRect(*glyphs, Rect{0, 0, glyphs->GetImageWidth(), glyphs->GetImageHeight()}, 0, 0);
    glyphsHeight_ = glyphs->GetImageHeight();
    shelfY_ = glyphsHeight_;
    // Marks the glyphs' copy as changed, so that the first Render uploads it.
    dirty_ = {0, 0, glyphs->GetImageWidth(), glyphsHeight_};
    batch_ = CSprite::Create(perFrame, CFontSprite::kAtlasStages, kAlphaBlending);
    batch_->SetTexture(texture_, 0);
}

CStringCache::~CStringCache() {
    if (batch_ != nullptr) {
        batch_->Release();
    }
    if (texture_ != nullptr) {
        texture_->Release();
    }
}

void CStringCache::Reset() {
    if (batch_ == nullptr) {
        font_.Reset();
        return;
    }
    batch_->Reset();
    // Strings are dropped only here, right after the queue is emptied, because queued quads still
    // refer to their places in the texture. The glyphs' copy stays: the shelf starts again just
    // below it.
    if (full_) {
        std::fill(slots_.begin(), slots_.end(), Slot{});
        stringCount_ = 0;
        shelfX_ = 0;
        shelfY_ = glyphsHeight_;
        shelfHeight_ = 0;
        full_ = false;
    }
}

CStringCache::Composed CStringCache::Compose(std::string_view text) {
    Composed composed;
    Rect box{};
    // A first pass with the pen at 0, 0 only measures. The box need not start at the pen, which is
    // why its left and top are kept with the result.
    font_.ForEachGlyph(0, 0, text, [&](const CFontSprite::GlyphEntry&, const Rect& destination) {
        box = Union(box, destination);
    });
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    if (width <= 0 || height <= 0) {
        return composed;
    }
    // Starts a new shelf below the tallest string of this one: in a texture 512 wide, a string of
    // 20 at shelfX_ 500 would end at 520 and so moves down.
    if (shelfX_ + width > texture_->GetImageWidth()) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_;
        shelfHeight_ = 0;
    }
    // Sets full_ instead of just returning empty, so that the caller does not record the string as
    // one that cannot be composed.
    if (width > texture_->GetImageWidth() || shelfY_ + height > texture_->GetImageHeight()) {
        full_ = true;
        return composed;
    }
    const Rect place{shelfX_, shelfY_, shelfX_ + width, shelfY_ + height};
    int pitch = 0;
    uint32_t* texels = texture_->Lock(&pitch);
    // From bytes to texels, as the rows are indexed as 32-bit words.
    pitch /= static_cast<int>(sizeof(uint32_t));
    const auto clearPlace = [&] {
        for (int row = place.top; row < place.bottom; ++row) {
            std::fill_n(texels + static_cast<ptrdiff_t>(row) * pitch + place.left, width, 0U);
        }
    };
    // The place may hold a string of before the cache was last emptied.
    clearPlace();
    // Blending leaves what is under a clear texel as it was, and an opaque one replaces it; a partly
    // clear texel over another that is not clear would need the blend itself, so such strings are not
    // composed.
    std::fill_n(written_.begin(), static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    bool exact = true;
    // The second pass copies within the one locked texture. The glyphs' copy starts at 0, 0, so
    // the atlas cells index it unchanged.
    font_.ForEachGlyph(0, 0, text, [&](const CFontSprite::GlyphEntry& entry, const Rect& destination) {
        for (int row = 0; row < destination.bottom - destination.top; ++row) {
            for (int column = 0; column < destination.right - destination.left; ++column) {
                const uint32_t texel =
                    texels[static_cast<ptrdiff_t>(entry.cell.top + row) * pitch + entry.cell.left + column];
                // Skipping clear texels keeps a glyph's empty margin from erasing its neighbour's
                // ink.
                if ((texel & kAlphaMask) == 0) {
                    continue;
                }
                const int x = destination.left - box.left + column;
                const int y = destination.top - box.top + row;
                const size_t at =
                    static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                // A texel of alpha 0x80 is fine where nothing was written yet, but over a written
                // one it makes the string inexact; alpha 0xFF is fine in both cases.
                exact = exact && (Opaque(texel) || written_[at] == 0);
                written_[at] = 1;
                texels[static_cast<ptrdiff_t>(place.top + y) * pitch + place.left + x] = texel;
            }
        }
    });
    // The shelf does not advance, so the next string reuses this place.
    if (!exact) {
        clearPlace();
        texture_->Unlock();
        return composed;
    }
    texture_->Unlock();
    shelfX_ += width;
    shelfHeight_ = std::max(shelfHeight_, height);
    // One rectangle covers all changes since the last upload, including untouched texels that lie
    // between them.
    dirty_ = Union(dirty_, place);
    composed.source = place;
    composed.left = box.left;
    composed.top = box.top;
    return composed;
}

void CStringCache::DrawGlyphs(int x, int y, float depth, uint32_t colour, std::string_view text) {
    font_.ForEachGlyph(x, y, text, [&](const CFontSprite::GlyphEntry& entry, const Rect& destination) {
        batch_->DrawRect(destination, depth, &entry.cell, colour, kOneStage);
    });
}

// Probes linearly from the hash. The search ends even for unknown text because DrawPlainString
// stops adding at 3072 of the 4096 slots, so an empty one remains.
CStringCache::Slot& CStringCache::Find(std::string_view text) {
    // FNV-1a.
    uint32_t hash = 2166136261U;
    for (const char c : text) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619U;
    }
    for (size_t at = hash % kSlots;; at = (at + 1) % kSlots) {
        Slot& slot = slots_[at];
        if (slot.length == 0 || std::string_view(slot.key.data(), slot.length) == text) {
            return slot;
        }
    }
}

void CStringCache::DrawPlainString(int x, int y, float depth, uint32_t colour, std::string_view text) {
    if (batch_ == nullptr) {
        font_.DrawPlainString(x, y, depth, colour, text);
        return;
    }
    if (text.empty() || text.size() > kMaxKeyBytes) {
        DrawGlyphs(x, y, depth, colour, text);
        return;
    }
    Slot& slot = Find(text);
    if (slot.length == 0) {
        // Strings that already have a slot are still drawn from it after this; only new ones fall
        // back to glyphs.
        if (stringCount_ >= kMaxStrings) {
            full_ = true;
        }
        const Composed composed = full_ ? Composed{} : Compose(text);
        // Compose may have set full_ as well. The slot is left empty, so the string gets another
        // chance after Reset.
        if (full_) {
            DrawGlyphs(x, y, depth, colour, text);
            return;
        }
        // The slot is taken even when the composed source is empty, so that an inexact string is
        // not composed again at each draw.
        slot.length = static_cast<uint8_t>(text.size());
        std::copy(text.begin(), text.end(), slot.key.begin());
        slot.composed = composed;
        ++stringCount_;
    }
    const Composed& composed = slot.composed;
    if (composed.source.right <= composed.source.left) {
        DrawGlyphs(x, y, depth, colour, text);
        return;
    }
    const Rect& source = composed.source;
    const int left = x + composed.left;
    const int top = y + composed.top;
    const Rect destination{left, top, left + (source.right - source.left),
                           top + (source.bottom - source.top)};
    batch_->DrawRect(destination, depth, &source, colour, kOneStage);
}

void CStringCache::Render() {
    if (batch_ == nullptr) {
        font_.Render();
        return;
    }
    // The upload has to come before the batch is drawn, as its quads may use strings composed
    // since the last call.
    if (dirty_.right > dirty_.left) {
        texture_->UpdateRect(dirty_);
        dirty_ = {};
    }
    batch_->Render();
}

}  // namespace skarn::engine
