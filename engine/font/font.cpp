/*
 * Turns text into pixels on a texture or on the back buffer. A drawing call locks the target's
 * pixels, paints the rasteriser's glyphs into them one by one and unlocks. Back-buffer text goes
 * through a screen-sized layer whose touched part is then blended onto the frame, so it lands in
 * call order. Target and clip rectangle stay set between calls, and a font without a rasteriser
 * draws nothing and measures zero.
 */
#include "engine/font/font.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "common/text/text.h"
#include "engine/app/application.h"
#include "engine/font/character_codes.h"
#include "engine/font/glyph_painter.h"
#include "engine/graphics/graphics.h"

namespace skarn::engine {

namespace {

using namespace font_codes;

// A tab is a fixed advance, not a jump to a tab stop: with a 16-pixel font it moves the pen 64
// pixels from wherever it is.
constexpr int kTabHeights = 4;
constexpr int kAlphaBlending = 1;
constexpr uint32_t kUnmodulated = 0xFFFFFFFF;

// Pixels written into the locked back buffer ignore depth, culling and filtering: the layer is drawn
// texel for texel with those states set aside, and the game's states are put back afterwards.
void DrawLayerOntoBackBuffer(CTexture& layer, const Rect& area, const Rect& source) {
    // The blend factors are listed although only depth and culling are set below, so whatever Draw
    // leaves in them is undone too.
    constexpr int kRenderStates[] = {RenderState::kDepthEnable, RenderState::kCullMode,
                                     RenderState::kSourceBlend, RenderState::kDestinationBlend};
    constexpr int kFilterStates[] = {TextureStageState::kMagnificationFilter,
                                     TextureStageState::kMinificationFilter};
    uint32_t savedRender[std::size(kRenderStates)];
    uint32_t savedFilter[std::size(kFilterStates)];
    for (size_t i = 0; i < std::size(kRenderStates); ++i) {
        savedRender[i] = CGraphics::GetRenderState(kRenderStates[i]);
    }
    for (size_t i = 0; i < std::size(kFilterStates); ++i) {
        savedFilter[i] = CGraphics::GetTextureStageState(0, kFilterStates[i]);
        CGraphics::SetTextureStageState(0, kFilterStates[i], TextureFilter::kPoint);
    }
    const float savedInset = CGraphics::GetTextureInset();
    CGraphics::SetRenderState(RenderState::kDepthEnable, 0);
    CGraphics::SetRenderState(RenderState::kCullMode, CullMode::kNone);
    CGraphics::SetTextureInset(0.0f);
    layer.Draw(area, 0.0f, source, kUnmodulated, kAlphaBlending);
    CGraphics::SetTextureInset(savedInset);
    for (size_t i = 0; i < std::size(kRenderStates); ++i) {
        // A state that was unknown when saved has no value to put back, so it keeps what the
        // drawing left in it.
        if (savedRender[i] != CGraphics::kUnknownState) {
            CGraphics::SetRenderState(kRenderStates[i], savedRender[i]);
        }
    }
    for (size_t i = 0; i < std::size(kFilterStates); ++i) {
        if (savedFilter[i] != CGraphics::kUnknownState) {
            CGraphics::SetTextureStageState(0, kFilterStates[i], savedFilter[i]);
        }
    }
}

}  // namespace

// The state of one drawing call: LockTarget fills it, Paint collects the touched area and
// UnlockTarget uses that area up. It holds no reference of its own to the texture.
struct CFont::LockedTarget {
    font::PixelTarget pixels;
    CTexture* texture = nullptr;
    // Target position of pixels[0] when a clip rectangle narrows the target.
    int originX = 0;
    int originY = 0;
    // The part that glyphs were written to, in target pixels; empty while nothing was written.
    Rect written;

    // Writes the glyph with its box at (left, top) of the target.
    bool Paint(const font::GlyphBitmap& glyph, int left, int top, uint32_t colour, bool grey) {
        // Glyph positions arrive in whole-target pixels, while pixels may start at the clip
        // corner. With a clip starting at 100, a glyph at 110 is painted at column 10, and adding
        // the origin back keeps written in target pixels.
        left -= originX;
        top -= originY;
        font::GlyphClip clip;
        if (!font::ClipGlyph(pixels, left, top, glyph.width, glyph.height, clip)) {
            return false;
        }
        // The bitmap must have been rasterised in the same mode as grey says, since each painter
        // reads its own kind.
        grey ? font::PaintGreyGlyph(pixels, glyph, left, top, colour)
             : font::PaintOneBitGlyph(pixels, glyph, left, top, colour);
        const Rect box{clip.left + originX, clip.top + originY, clip.right + originX, clip.bottom + originY};
        // The first box replaces the empty rectangle instead of being merged with it, which would
        // stretch the area to (0, 0). Later boxes widen it: 50 to 60 and then 58 to 70 give 50 to
        // 70.
        if (written.right <= written.left) {
            written = box;
        } else {
            written = Rect{std::min(written.left, box.left), std::min(written.top, box.top),
                           std::max(written.right, box.right), std::max(written.bottom, box.bottom)};
        }
        return true;
    }
};

// Returns a font even when no rasteriser could be opened; its methods test for that. The progress
// callback is called once, with 0, before the opening.
CFont* CFont::Create(const char* faceName, int height, bool italic, bool bold, ProgressCallback progress) {
    auto* font = new CFont();
    if (progress != nullptr) {
        progress(0);
    }
    font->rasteriser_ =
        font::GlyphRasteriser::Open(faceName != nullptr ? faceName : "", height, italic, bold);
    CGraphics::Fonts().InsertTail(font);
    return font;
}

CFont::~CFont() {
    if (target_ != nullptr) {
        target_->Release();
    }
    if (backBufferLayer_ != nullptr) {
        backBufferLayer_->Release();
    }
    for (CTexture* strip : strips_) {
        if (strip != nullptr) {
            strip->Release();
        }
    }
}

// The font keeps a reference to its target until the next SetTarget or its destruction. For the
// back buffer the object is ignored, and a null texture leaves a font whose drawing calls do
// nothing.
void CFont::SetTarget(int kind, CListBase* object) {
    if (target_ != nullptr) {
        target_->Release();
        target_ = nullptr;
    }
    targetKind_ = kind;
    if (kind != kBackBuffer && object != nullptr) {
        object->AddRef();
        target_ = object;
    }
}

int CFont::GetHeight() const {
    return rasteriser_ ? rasteriser_->Height() : 0;
}

// Decides whether DrawCharSmooth uses grey levels. Colour-key textures get one-bit glyphs, and so
// does a missing texture.
bool CFont::IsGraded() const {
    if (targetKind_ != kTexture) {
        return true;
    }
    const auto* texture = dynamic_cast<const CTexture*>(target_);
    return texture != nullptr && texture->GetFormat() != TextureFormat::kColourKey;
}

// Gives the layer at the current screen size, replacing it after a size change, or null while the
// screen has no size. It is filled with 0 only on creation; from then on UnlockTarget clears what
// each call wrote.
CTexture* CFont::BackBufferLayer() {
    int width = 0;
    int height = 0;
    CApplication::GetScreenSize(&width, &height);
    if (backBufferLayer_ != nullptr &&
        (backBufferLayer_->GetImageWidth() != width || backBufferLayer_->GetImageHeight() != height)) {
        backBufferLayer_->Release();
        backBufferLayer_ = nullptr;
    }
    if (backBufferLayer_ == nullptr && width > 0 && height > 0) {
        backBufferLayer_ = CTexture::Create(width, height, true);
        backBufferLayer_->Fill(0);
    }
    return backBufferLayer_;
}

// Hands out small textures in rotation, creating each on first use. Null means that the area is
// too large or the strip did not load, and the caller then draws from the layer itself.
CTexture* CFont::NextStrip(const Rect& written) {
    if (written.right - written.left > kStripWidth || written.bottom - written.top > kStripHeight) {
        return nullptr;
    }
    CTexture*& strip = strips_[static_cast<size_t>(nextStrip_)];
    nextStrip_ = (nextStrip_ + 1) % kStrips;
    if (strip == nullptr) {
        strip = CTexture::Create(kStripWidth, kStripHeight, true);
    }
    return strip->IsLoaded() ? strip : nullptr;
}

// After false nothing is locked and UnlockTarget must not be called; after true it must be.
bool CFont::LockTarget(LockedTarget& locked) {
    if (!rasteriser_) {
        return false;
    }
    switch (targetKind_) {
        case kBackBuffer:
            locked.texture = CGraphics::IsDeviceReady() ? BackBufferLayer() : nullptr;
            break;
        case kTexture:
            locked.texture = dynamic_cast<CTexture*>(target_);
            break;
        default:
            // Surfaces hold no pixels the CPU can reach (the game's one surface is its depth buffer).
            return false;
    }
    if (locked.texture == nullptr || !locked.texture->IsLoaded()) {
        return false;
    }
    int pitchBytes = 0;
    locked.pixels.pixels = locked.texture->Lock(&pitchBytes);
    if (locked.pixels.pixels == nullptr) {
        return false;
    }
    // The painters step in pixels, not bytes: a pitch of 2560 bytes becomes 640.
    locked.pixels.pitch = pitchBytes / static_cast<int>(sizeof(uint32_t));
    locked.pixels.width = locked.texture->GetImageWidth();
    locked.pixels.height = locked.texture->GetImageHeight();
    if (clipped_) {
        const int left = std::clamp(clip_.left, 0, locked.pixels.width);
        const int top = std::clamp(clip_.top, 0, locked.pixels.height);
        // Clamping right from left, and bottom from top, keeps the size from going negative. On a
        // 640-wide target a clip of -10 to 50 becomes 0 to 50, and 700 to 800 becomes an empty 640
        // to 640.
        const int right = std::clamp(clip_.right, left, locked.pixels.width);
        const int bottom = std::clamp(clip_.bottom, top, locked.pixels.height);
        // The pitch stays that of the whole texture, because rows are still that far apart.
        locked.pixels.pixels += static_cast<ptrdiff_t>(top) * locked.pixels.pitch + left;
        locked.pixels.width = right - left;
        locked.pixels.height = bottom - top;
        locked.originX = left;
        locked.originY = top;
    }
    return true;
}

void CFont::SetClipRect(const Rect* rectangle) {
    clipped_ = rectangle != nullptr;
    if (rectangle != nullptr) {
        clip_ = *rectangle;
    }
}

void CFont::UnlockTarget(const LockedTarget& locked) {
    locked.texture->Unlock();
    if (targetKind_ != kBackBuffer) {
        return;
    }
    // Drawn now, so the text lands in frame order; the layer is cleared for the next call. Only the
    // written part is uploaded, drawn and cleared: the rest of the device copy is never drawn from.
    const Rect& written = locked.written;
    if (written.right <= written.left) {
        return;
    }
    if (CTexture* strip = NextStrip(written)) {
        // Text written at (300, 40) to (420, 56) goes to (0, 0) to (120, 16) of the strip and is
        // drawn back at its old place.
        const Rect stripped{0, 0, written.right - written.left, written.bottom - written.top};
        strip->CopyRect(*locked.texture, written, 0, 0);
        strip->UpdateRect(stripped);
        DrawLayerOntoBackBuffer(*strip, written, stripped);
    } else {
        locked.texture->UpdateRect(written);
        DrawLayerOntoBackBuffer(*locked.texture, written, written);
    }
    // Comes last because both paths above still read these pixels. Without it, old text would
    // reappear when a later call's area overlaps this one.
    locked.texture->FillRect(written, 0);
}

int CFont::DrawText(int x, int y, uint32_t colour, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int advance = DrawTextV(x, y, colour, format, arguments);
    va_end(arguments);
    return advance;
}

int CFont::DrawTextV(int x, int y, uint32_t colour, const char* format, va_list arguments) {
    if (format == nullptr) {
        return 0;
    }
    char text[kFormatBufferBytes];
    // Longer text is truncated to the buffer, so the length serves only to detect a formatting
    // error.
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    if (length < 0) {
        return 0;
    }
    return DrawPlainText(x, y, colour, CText::Cut(text, sizeof text - 1));
}

// Returns the advance of the last line only, since a newline puts the pen back to x. It is also 0
// when the target cannot be locked, so it cannot measure text without one.
int CFont::DrawPlainText(int x, int y, uint32_t colour, std::string_view text) {
    LockedTarget locked;
    if (!LockTarget(locked)) {
        return 0;
    }
    const int height = rasteriser_->Height();
    int pen = x;
    for (size_t position = 0; position < text.size();) {
        const unsigned code = CText::ReadChar(text, position);
        if (code == 0) {
            break;
        }
        const font::GlyphWidths& widths = rasteriser_->Widths(code);
        pen += widths.a;
        switch (code) {
            case kBackspaceCode:
                // Steps back one full font height, whatever the width of the character before.
                pen -= height;
                break;
            case kTabCode:
                pen += kTabHeights * height;
                break;
            case kNewlineCode:
                y += height;
                pen = x;
                break;
            case kSpaceCode:
                pen += height / 2;
                break;
            case kFullWidthSpaceCode:
                pen += height;
                break;
            default: {
                const font::GlyphBitmap& glyph = rasteriser_->Glyph(code, false);
                // The y given is the top of the line: with y 100, ascent 14 and originY 12 the box
                // starts at row 102.
                locked.Paint(glyph, pen, y + rasteriser_->Ascent() - glyph.originY, colour, false);
                // The leading a is already in pen. From 10, widths of 1, 7 and 1 put the box at 11
                // and the next pen at 19.
                pen += widths.b + widths.c;
                break;
            }
        }
    }
    UnlockTarget(locked);
    return pen - x;
}

// Here x is the left edge of the glyph's box; the leading width a is not added, unlike in
// DrawPlainText. False means that no pixel was painted.
bool CFont::DrawCharSmooth(int x, int y, uint32_t colour, unsigned code) {
    LockedTarget locked;
    if (!LockTarget(locked)) {
        return false;
    }
    const bool grey = IsGraded();
    const font::GlyphBitmap& glyph = rasteriser_->Glyph(code, grey);
    const bool drawn = locked.Paint(glyph, x, y + rasteriser_->Ascent() - glyph.originY, colour, grey);
    UnlockTarget(locked);
    return drawn;
}

font::GlyphWidths CFont::GetCharWidths(unsigned code) {
    return rasteriser_ ? rasteriser_->Widths(code) : font::GlyphWidths{};
}

}  // namespace skarn::engine
