#pragma once

// A device surface; the game uses one as its depth buffer.

#include "engine/graphics/list_base.h"

namespace skarn::engine {

class CSurface : public CListBase {
public:
    static constexpr int kRenderTarget = 1;
    static constexpr int kDepthStencil = 2;
    static constexpr int kLockable = 4;

    // A 16-bit depth surface; never null (without a device it holds no device surface).
    static CSurface* CreateDepthStencil(int width, int height);
    ~CSurface() override;

    virtual void OnLostDevice();
    virtual void OnResetDevice();
    // Makes this the device's depth buffer and remembers it for after a reset; 0 without a device surface.
    virtual int SetDepthStencil();

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    unsigned GetDeviceSurface() const { return deviceSurface_; }

private:
    CSurface() = default;
    bool CreateDeviceSurface();

    unsigned deviceSurface_ = 0;
    int flags_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace skarn::engine
