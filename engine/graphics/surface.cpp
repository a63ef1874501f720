/*
 * Holds a depth renderbuffer that can be dropped with the device and made again at the same size.
 * Creation links the surface into CGraphics' list, and SetDepthStencil attaches it and records it
 * there as the current one. Zero flags mark a surface whose creation failed.
 */
#include "engine/graphics/surface.h"

#include "engine/graphics/gl_device.h"
#include "engine/graphics/graphics.h"

namespace skarn::engine {

CSurface* CSurface::CreateDepthStencil(int width, int height) {
    auto* surface = new CSurface;
    CGraphics::Surfaces().InsertHead(surface);
    surface->width_ = width;
    surface->height_ = height;
    surface->flags_ = kDepthStencil;
    if (!surface->CreateDeviceSurface()) {
        surface->flags_ = 0;
    }
    return surface;
}

CSurface::~CSurface() {
    // The remembered pointer must not outlive the object.
    if (CGraphics::GetDepthSurface() == this) {
        CGraphics::SetDepthSurface(nullptr);
    }
    OnLostDevice();
}

bool CSurface::CreateDeviceSurface() {
    if (skarn::engine::GlDevice::Get() == nullptr || width_ <= 0 || height_ <= 0) {
        return false;
    }
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width_, height_);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteRenderbuffers(1, &renderbuffer);
        return false;
    }
    deviceSurface_ = renderbuffer;
    return true;
}

void CSurface::OnLostDevice() {
    if (deviceSurface_ == 0) {
        return;
    }
    skarn::engine::GlDevice* device = skarn::engine::GlDevice::Get();
    // The device lets go of the buffer before it is deleted; CGraphics' pointer is left as it is
    // here.
    if (device != nullptr && CGraphics::GetDepthSurface() == this) {
        device->SetDepthBuffer(0);
    }
    // Without a device there is nothing to delete through, so the name is only forgotten.
    if (device != nullptr) {
        const GLuint renderbuffer = deviceSurface_;
        glDeleteRenderbuffers(1, &renderbuffer);
    }
    deviceSurface_ = 0;
}

void CSurface::OnResetDevice() {
    // A failed creation leaves flags_ at 0, so later resets do not retry it.
    if (deviceSurface_ != 0 || flags_ == 0) {
        return;
    }
    if (!CreateDeviceSurface()) {
        flags_ = 0;
    }
}

int CSurface::SetDepthStencil() {
    skarn::engine::GlDevice* device = skarn::engine::GlDevice::Get();
    if (deviceSurface_ == 0 || device == nullptr) {
        return 0;
    }
    device->SetDepthBuffer(deviceSurface_);
    CGraphics::SetDepthSurface(this);
    return 1;
}

}  // namespace skarn::engine
