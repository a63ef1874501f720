/*
 * Keeps each texture's pixels in system memory as ARGB words and mirrors them in a GL texture. The
 * painting calls change the system copy alone; Update or UpdateRect then carries it to the device,
 * and OnResetDevice rebuilds the GL texture from it after a loss. Allocate sets loaded_ as its
 * last step, and the calls that touch pixels do nothing until then. The texture may differ in size
 * from its image, so drawing scales source coordinates by the image size.
 */
#include "engine/graphics/texture.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/app/application.h"
#include "engine/app/failure_report.h"
#include "engine/graphics/gl_device.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitive.h"

namespace skarn::engine {

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000;

void ReportProgress(ProgressCallback progress) {
    if (progress != nullptr) {
        progress(0);
    }
}

// What a colour becomes in a texture of the format; Fill never sets the 1-bit alpha of colour-keyed textures.
uint32_t StoredColour(TextureFormat format, uint32_t colour, bool keepsAlphaBit) {
    if (format != TextureFormat::kColourKey) {
        return colour;
    }
    // Any alpha above zero becomes full: 0x01FF0000 is stored as 0xFFFF0000.
    const bool opaque = keepsAlphaBit && (colour & kAlphaMask) != 0;
    return (colour & ~kAlphaMask) | (opaque ? kAlphaMask : 0);
}

// The picture as ARGB words with the key applied; empty when it cannot be read.
std::vector<uint32_t> LoadPicture(const char* name, uint32_t colourKey, int* width, int* height) {
    SDL_Surface* loaded = SDL_LoadBMP(name);
    if (loaded == nullptr) {
        // The game goes on without the picture, as before; the warning says which file and why.
        WarnFailure(text::kDataFileMissing, name);
        return {};
    }
    // Asked of the loaded surface, because after the conversion every picture has an alpha
    // channel.
    const bool hasAlpha = SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) && loaded->format->Amask != 0;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (converted == nullptr) {
        return {};
    }
    *width = converted->w;
    *height = converted->h;
    std::vector<uint32_t> pixels(static_cast<size_t>(converted->w) * static_cast<size_t>(converted->h));
    SDL_LockSurface(converted);
    for (int y = 0; y < converted->h; ++y) {
        // Rows are found by byte offset since the pitch may be larger than the width; the result
        // is packed without gaps.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(converted->pixels) +
                                                            static_cast<ptrdiff_t>(y) * converted->pitch);
        for (int x = 0; x < converted->w; ++x) {
            uint32_t pixel = hasAlpha ? row[x] : (row[x] | kAlphaMask);
            // The whole word is compared, after opaque pixels got their alpha. For a picture
            // without alpha, the key 0xFFFF00FF matches magenta while 0x00FF00FF matches nothing.
            if (colourKey != 0 && pixel == colourKey) {
                pixel = 0;
            }
            pixels[static_cast<size_t>(y) * static_cast<size_t>(converted->w) + static_cast<size_t>(x)] =
                pixel;
        }
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return pixels;
}

}  // namespace

// The destination sizes must be above zero, as they are divisors, and the two buffers must not
// overlap.
void ResamplePicture(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* destination,
                     int destinationWidth, int destinationHeight) {
    if (sourceWidth == destinationWidth && sourceHeight == destinationHeight) {
        std::memcpy(destination, source,
                    static_cast<size_t>(sourceWidth) * static_cast<size_t>(sourceHeight) * sizeof(uint32_t));
        return;
    }
    // Rounding the step down keeps the index inside the source. From 100 to 256 pixels the step is
    // 25600, and the last x, 255, gives 6528000 >> 16 = 99.
    const int64_t stepX = (static_cast<int64_t>(sourceWidth) << 16) / destinationWidth;
    const int64_t stepY = (static_cast<int64_t>(sourceHeight) << 16) / destinationHeight;
    for (int y = 0; y < destinationHeight; ++y) {
        const auto sourceY = static_cast<size_t>((y * stepY) >> 16);
        for (int x = 0; x < destinationWidth; ++x) {
            const auto sourceX = static_cast<size_t>((x * stepX) >> 16);
            destination[static_cast<size_t>(y) * static_cast<size_t>(destinationWidth) +
                        static_cast<size_t>(x)] =
                source[sourceY * static_cast<size_t>(sourceWidth) + sourceX];
        }
    }
}

CTexture::CTexture() {
    CGraphics::Textures().InsertHead(this);
}

CTexture::~CTexture() {
    // A destroyed texture must not stay selected in any stage, so it is taken out before its GL
    // texture is deleted.
    for (int stage = 0; stage < CGraphics::kTextureStages; ++stage) {
        if (CGraphics::GetTexture(stage) == this) {
            CGraphics::SetTexture(nullptr, stage);
        }
    }
    OnLostDevice();
}

CTexture* CTexture::CreateFromFile(const char* name, uint32_t colourKey, bool alpha,
                                   ProgressCallback progress) {
    auto* texture = new CTexture;
    CApplication::SetDirectoryToProgram();
    ReportProgress(progress);
    if (name == nullptr) {
        return texture;
    }
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> picture = LoadPicture(name, colourKey, &width, &height);
    if (picture.empty()) {
        return texture;
    }
    ReportProgress(progress);
    const TextureFormat format = alpha ? TextureFormat::kAlpha : TextureFormat::kColourKey;
    // From here the texture has its own size, which may not be that of the picture.
    if (!texture->Allocate(width, height, format, true)) {
        return texture;
    }
    // Alpha is settled at picture size. The resampling only picks whole pixels and never mixes
    // them, so colour-keyed alpha stays 0 or 0xFF.
    std::vector<uint32_t> stored(picture.size());
    std::transform(picture.begin(), picture.end(), stored.begin(),
                   [format](uint32_t pixel) { return StoredColour(format, pixel, true); });
    // The whole picture is stretched over the whole texture: with power-of-two sizes, 100 × 60
    // pixels fill 128 × 64 texels.
    ResamplePicture(stored.data(), width, height, texture->systemCopy_.data(), texture->width_,
                    texture->height_);
    texture->Update();
    return texture;
}

// The system copy starts as transparent black. The device texture has no defined pixels until the
// first Update.
CTexture* CTexture::Create(int width, int height, bool alpha, ProgressCallback progress) {
    auto* texture = new CTexture;
    ReportProgress(progress);
    texture->Allocate(width, height, alpha ? TextureFormat::kAlpha : TextureFormat::kColourKey, true);
    return texture;
}

CTexture* CTexture::CreateScreenFormat(int width, int height, ProgressCallback progress) {
    auto* texture = new CTexture;
    ReportProgress(progress);
    // Not halved to the device limit, unlike the other two kinds; a size that GL refuses leaves
    // the texture unloaded.
    texture->Allocate(width, height, TextureFormat::kScreen, false);
    return texture;
}

bool CTexture::Allocate(int imageWidth, int imageHeight, TextureFormat format, bool boundedBySize) {
    if (imageWidth <= 0 || imageHeight <= 0) {
        return false;
    }
    int width = imageWidth;
    int height = imageHeight;
    if (CGraphics::GetPowerOfTwoTextures()) {
        // Rounds up and leaves exact powers alone: 640 × 480 becomes 1024 × 512, while 256 stays
        // 256.
        width = static_cast<int>(std::bit_ceil(static_cast<unsigned>(width)));
        height = static_cast<int>(std::bit_ceil(static_cast<unsigned>(height)));
    }
    // A texture larger than the device takes is halved until it fits.
    const int limit = CGraphics::GetMaxTextureSize();
    // Both sides are halved together to keep the proportions: 1024 × 512 under a limit of 512
    // becomes 512 × 256.
    while (boundedBySize && width > 0 && height > 0 && (width > limit || height > limit)) {
        width /= 2;
        height /= 2;
    }
    // Halving can use up the short side of a thin image: 4096 × 1 under a limit of 2048 ends as
    // 2048 × 0 and is refused.
    if (width <= 0 || height <= 0) {
        return false;
    }
    width_ = width;
    height_ = height;
    format_ = format;
    imageWidth_ = imageWidth;
    imageHeight_ = imageHeight;
    systemCopy_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // Having no device is not a failure: the texture counts as loaded with its system copy alone,
    // and OnResetDevice adds the GL texture once there is a device.
    if (skarn::engine::GlDevice::Get() != nullptr && !CreateDeviceTexture()) {
        systemCopy_.clear();
        return false;
    }
    // Based on the image and not the texture, so that source column 100 of a 100-pixel image gives
    // u = 1 even when it is stored 128 texels wide.
    uScale_ = 1.0f / static_cast<float>(imageWidth);
    vScale_ = 1.0f / static_cast<float>(imageHeight);
    loaded_ = true;
    return true;
}

bool CTexture::CreateDeviceTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is ever filled. Without this limit, a mipmapping filter, which is GL's default,
    // would treat the texture as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (format_ == TextureFormat::kScreen) {
        // Sampling then returns an alpha of 1 whatever the stored words hold.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
    // This format and type pair reads each pixel as one 32-bit ARGB word, matching the system copy
    // on any byte order. The null pointer reserves storage without filling it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return false;
    }
    deviceTexture_ = texture;
    return true;
}

void CTexture::OnLostDevice() {
    if (deviceTexture_ == 0) {
        return;
    }
    if (skarn::engine::GlDevice::Get() != nullptr) {
        const GLuint texture = deviceTexture_;
        glDeleteTextures(1, &texture);
    }
    // A zero name is what tells OnResetDevice to make the texture again.
    deviceTexture_ = 0;
}

void CTexture::OnResetDevice() {
    // Unloaded textures have no system copy to restore from, and one that still has its GL texture
    // is left alone.
    if (!loaded_ || deviceTexture_ != 0 || skarn::engine::GlDevice::Get() == nullptr) {
        return;
    }
    if (CreateDeviceTexture()) {
        Update();
    }
}

uint32_t* CTexture::Lock(int* pitch) {
    if (!loaded_) {
        return nullptr;
    }
    locked_ = true;
    if (pitch != nullptr) {
        *pitch = width_ * static_cast<int>(sizeof(uint32_t));
    }
    // The pointer is to the system copy itself, which keeps its size after creation. Changes reach
    // the screen only through Update or UpdateRect.
    return systemCopy_.data();
}

void CTexture::Unlock() {
    locked_ = false;
}

void CTexture::Update() {
    UpdateRect(Rect{0, 0, width_, height_});
}

void CTexture::UpdateRect(const Rect& rectangle) {
    if (!loaded_ || deviceTexture_ == 0 || skarn::engine::GlDevice::Get() == nullptr) {
        return;
    }
    const int left = std::max(rectangle.left, 0);
    const int top = std::max(rectangle.top, 0);
    const int right = std::min(rectangle.right, width_);
    const int bottom = std::min(rectangle.bottom, height_);
    // Also covers a rectangle that lies wholly outside the texture.
    if (right <= left || bottom <= top) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, deviceTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Rows in memory are a full texture width apart although only part of each is sent. The
    // setting is global to GL, so it goes back to 0 afterwards for uploads with tightly packed
    // rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width_);
    // The data starts at the rectangle's first pixel: in a texture 256 wide, left 10 and top 2
    // give 2 * 256 + 10 = 522.
    glTexSubImage2D(GL_TEXTURE_2D, 0, left, top, right - left, bottom - top, GL_BGRA,
                    GL_UNSIGNED_INT_8_8_8_8_REV,
                    systemCopy_.data() + static_cast<size_t>(top) * static_cast<size_t>(width_) +
                        static_cast<size_t>(left));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The texture cache must still describe what stage 0 holds.
    CTexture* bound = CGraphics::GetTexture(0);
    glBindTexture(GL_TEXTURE_2D, bound != nullptr ? bound->deviceTexture_ : 0);
}

void CTexture::Draw(const Rect& destination, float depth, const Rect& source, uint32_t colour,
                    int blendMode) {
    if (!loaded_) {
        return;
    }
    const float inset = CGraphics::GetTextureInset();
    // Dividing by 65536 keeps the deepest value, 65535, just below 1.
    const float z = depth / 65536.0f;
    // All four edges move by the same half pixel, so the size is unchanged: 0 to 64 becomes -0.5
    // to 63.5.
    const auto left = static_cast<float>(destination.left) - 0.5f;
    const auto top = static_cast<float>(destination.top) - 0.5f;
    const auto right = static_cast<float>(destination.right) - 0.5f;
    const auto bottom = static_cast<float>(destination.bottom) - 0.5f;
    // The inset pulls the sampled area inwards on every side, away from neighbouring texels. With
    // an inset of 0.5, columns 0 to 100 of a 100-pixel image run from u = 0.005 to 0.995.
    const float uLeft = (static_cast<float>(source.left) + inset) * uScale_;
    const float uRight = (static_cast<float>(source.right) - inset) * uScale_;
    const float vTop = (static_cast<float>(source.top) + inset) * vScale_;
    const float vBottom = (static_cast<float>(source.bottom) - inset) * vScale_;
    // Corners go round from the top left, the order a triangle fan needs to cover the rectangle.
    const skarn::engine::TexturedVertex vertices[4] = {
        {left, top, z, 1.0f, colour, uLeft, vTop},
        {right, top, z, 1.0f, colour, uRight, vTop},
        {right, bottom, z, 1.0f, colour, uRight, vBottom},
        {left, bottom, z, 1.0f, colour, uLeft, vBottom},
    };
    // Subtractive drawing has to be enclosed by CPrimitive's Begin and End; for other modes
    // setting the blend mode is enough.
    const bool subtractive = blendMode == kBlendSubtractive;
    if (subtractive) {
        CPrimitive::Begin(blendMode);
    } else {
        CGraphics::SetBlendMode(blendMode);
    }
    CGraphics::SetTexture(this, 0);
    if (skarn::engine::GlDevice* device = skarn::engine::GlDevice::Get()) {
        device->DrawVertices(GL_TRIANGLE_FAN, vertices, 4, 1);
    }
    if (subtractive) {
        CPrimitive::End();
    }
}

// Counts the system copy alone, not the device texture; 0 when not loaded.
size_t CTexture::GetMemorySize() const {
    return systemCopy_.size() * sizeof(uint32_t);
}

void CTexture::Fill(uint32_t colour) {
    if (!loaded_) {
        return;
    }
    // Passing false drops the alpha of a colour-keyed texture: 0xFF00FF00 is stored as 0x0000FF00,
    // whereas FillRect stores the same colour opaque.
    std::fill(systemCopy_.begin(), systemCopy_.end(), StoredColour(format_, colour, false));
}

void CTexture::FillRect(const Rect& rectangle, uint32_t colour) {
    if (!loaded_) {
        return;
    }
    // Clipped to the texture: writing outside the system copy would corrupt memory.
    const int left = std::max(rectangle.left, 0);
    const int top = std::max(rectangle.top, 0);
    const int right = std::min(rectangle.right, width_);
    const int bottom = std::min(rectangle.bottom, height_);
    const uint32_t stored = StoredColour(format_, colour, true);
    // A rectangle outside the texture leaves bottom <= top or right <= left, and the loops do not
    // run.
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            systemCopy_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] =
                stored;
        }
    }
}

void CTexture::CopyRect(const CTexture& source, const Rect& from, int x, int y) {
    if (!loaded_ || !source.loaded_) {
        return;
    }
    // All bounds are source coordinates; from.left - x is the source column that lands on column 0
    // here. With from.left 10 and x = -4, copying starts at column 14, as the first four would
    // fall off the left edge.
    const int left = std::max({from.left, 0, from.left - x});
    const int top = std::max({from.top, 0, from.top - y});
    // The last term is the source column that would land just past the right edge: from.left 10,
    // width 64 and x = 60 give 14, so columns 10 to 13 are copied.
    const int right = std::min({from.right, source.width_, from.left + width_ - x});
    const int bottom = std::min({from.bottom, source.height_, from.top + height_ - y});
    for (int row = top; row < bottom; ++row) {
        const auto in = source.systemCopy_.begin() + static_cast<ptrdiff_t>(row) * source.width_ + left;
        // The count is held at zero when clipping leaves no columns, since std::copy must not get
        // an end before its start.
        std::copy(in, in + std::max(right - left, 0),
                  systemCopy_.begin() + static_cast<ptrdiff_t>(row - from.top + y) * width_ +
                      (left - from.left + x));
    }
}

// Returns the word as stored, after any change StoredColour made to its alpha.
uint32_t CTexture::GetPixel(int x, int y) const {
    if (!loaded_ || x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    return systemCopy_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

}  // namespace skarn::engine
