#pragma once

// A font that writes glyphs straight into pixels: into the back buffer (in frame order: it covers what
// was drawn before it and is covered by what is drawn after), into a texture's system copy (the caller
// calls Update), or into a surface.

#include <array>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/font/glyph_rasteriser.h"
#include "engine/graphics/list_base.h"
#include "engine/graphics/texture.h"

namespace skarn::engine {

class CSurface;

class CFont : public CListBase {
public:
    enum TargetKind { kBackBuffer = 0, kTexture = 1, kSurface = 2 };

    // Longest formatted text, terminator included.
    static constexpr int kFormatBufferBytes = 256;

    // Never null: a face that cannot be opened gives a font that draws nothing.
    static CFont* Create(const char* faceName, int height, bool italic, bool bold,
                         ProgressCallback progress = nullptr);
    ~CFont() override;

    // Releases the old target and takes a reference on the new one (a texture for kTexture, a surface
    // for kSurface, ignored for the back buffer).
    virtual void SetTarget(int kind, CListBase* object);
    // The rasteriser needs no device context; kept for the game's Begin/End pairs.
    virtual void Begin() {}
    virtual void End() {}

    // Formats into the 256-byte buffer and draws one-bit glyphs; returns the advance in pixels, or 0
    // when the target cannot be locked. Never pass text from users as the format: use "%s" or
    // DrawPlainText.
    virtual int DrawText(int x, int y, uint32_t colour, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    virtual int DrawTextV(int x, int y, uint32_t colour, const char* format, va_list arguments);
    // Draws the bytes as they are (no formatting).
    virtual int DrawPlainText(int x, int y, uint32_t colour, std::string_view text);
    // One character with its black box at (x, y): grey levels on graded targets, one bit otherwise.
    // Returns whether anything was drawn.
    virtual bool DrawCharSmooth(int x, int y, uint32_t colour, unsigned code);
    virtual font::GlyphWidths GetCharWidths(unsigned code);
    // Confines drawing to a rectangle of the target (null: the whole target).
    void SetClipRect(const Rect* rectangle);

    bool IsLoaded() const { return rasteriser_ != nullptr; }
    int GetHeight() const;
    // Grey levels are kept by every target but a colour-keyed texture, whose alpha is one bit.
    bool IsGraded() const;

private:
    struct LockedTarget;

    CFont() = default;
    bool LockTarget(LockedTarget& locked);
    void UnlockTarget(const LockedTarget& locked);
    // The scratch layer that back-buffer text is written into.
    CTexture* BackBufferLayer();
    // The next strip that written text of this size is drawn from, null when it does not fit one.
    CTexture* NextStrip(const Rect& written);

    // Updating a texture that the frame has already drawn from makes a software renderer finish
    // the frame so far first; each of a frame's first few pieces of text takes a strip of its own.
    static constexpr int kStrips = 8;
    static constexpr int kStripWidth = 1024;
    static constexpr int kStripHeight = 64;

    std::unique_ptr<font::GlyphRasteriser> rasteriser_;
    int targetKind_ = kBackBuffer;
    CListBase* target_ = nullptr;
    CTexture* backBufferLayer_ = nullptr;
    std::array<CTexture*, kStrips> strips_{};
    int nextStrip_ = 0;
    bool clipped_ = false;
    Rect clip_;
};

}  // namespace skarn::engine
