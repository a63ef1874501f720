#pragma once

// Textures with a system-memory master copy of their pixels, so they survive a device loss.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/graphics/list_base.h"
#include "engine/graphics/quad_batch.h"

namespace skarn::engine {

// Pixels are 32-bit ARGB in every format; the formats differ in what their alpha may hold.
enum class TextureFormat {
    kAlpha,      // graded alpha
    kColourKey,  // alpha is 0 or 0xFF; Fill leaves it 0
    kScreen,     // the back buffer's: alpha is ignored when drawn
};

// Called with 0 at each step of a creation.
using ProgressCallback = void (*)(int progress);

class CTexture : public CListBase {
public:
    // Never null: a picture that cannot be read gives an unloaded texture whose calls do nothing.
    // Pixels equal to the colour key (0 = none) become transparent black.
    static CTexture* CreateFromFile(const char* name, uint32_t colourKey, bool alpha,
                                    ProgressCallback progress = nullptr);
    static CTexture* Create(int width, int height, bool alpha, ProgressCallback progress = nullptr);
    static CTexture* CreateScreenFormat(int width, int height, ProgressCallback progress = nullptr);

    ~CTexture() override;

    // Releases the device texture; OnResetDevice makes it again from the system copy.
    virtual void OnLostDevice();
    virtual void OnResetDevice();

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetImageWidth() const { return imageWidth_; }
    int GetImageHeight() const { return imageHeight_; }
    float GetUScale() const { return uScale_; }
    float GetVScale() const { return vScale_; }
    TextureFormat GetFormat() const { return format_; }
    unsigned GetDeviceTexture() const { return deviceTexture_; }

    // The system copy, rows of GetWidth() pixels; pitch in bytes. Null when not loaded.
    virtual uint32_t* Lock(int* pitch);
    virtual void Unlock();
    // Copies the system copy to the device texture.
    virtual void Update();
    // Copies only the rectangle (clipped to the texture) of the system copy to the device texture.
    void UpdateRect(const Rect& rectangle);
    // One textured quad at once; source in image pixels, depth 0..65535.
    virtual void Draw(const Rect& destination, float depth, const Rect& source, uint32_t colour,
                      int blendMode);
    virtual size_t GetMemorySize() const;
    virtual bool IsLoaded() const { return loaded_; }
    // Paint the system copy; Update shows the change.
    virtual void Fill(uint32_t colour);
    virtual void FillRect(const Rect& rectangle, uint32_t colour);
    // Copies the source's texels of `from` to (x, y) of the system copy, clipped to both textures.
    void CopyRect(const CTexture& source, const Rect& from, int x, int y);

    // A pixel of the system copy, 0 outside or when not loaded.
    uint32_t GetPixel(int x, int y) const;

private:
    CTexture();
    // Picks the texture size for an image, makes the system copy and the device texture.
    bool Allocate(int imageWidth, int imageHeight, TextureFormat format, bool boundedBySize);
    bool CreateDeviceTexture();

    bool locked_ = false;
    bool loaded_ = false;
    unsigned deviceTexture_ = 0;
    std::vector<uint32_t> systemCopy_;
    int width_ = 0;
    int height_ = 0;
    TextureFormat format_ = TextureFormat::kColourKey;
    int imageWidth_ = 0;
    int imageHeight_ = 0;
    float uScale_ = 0.0f;
    float vScale_ = 0.0f;
};

// Nearest-neighbour copy of a picture into a texture of another size, by 16.16 steps.
void ResamplePicture(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* destination,
                     int destinationWidth, int destinationHeight);

}  // namespace skarn::engine
