#pragma once

// The real engine on SDL's offscreen video driver (EGL on Mesa, no X server) and its dummy audio
// driver, for every engine test that draws.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/app/application.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"

namespace skarn::test {
using engine::CApplication;
using engine::CGraphics;
using engine::CSurface;
namespace CompareFunction = engine::CompareFunction;
namespace DeviceFlags = engine::DeviceFlags;
using engine::Rect;
namespace RenderState = engine::RenderState;

inline void UseOffscreenDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// Brings the window and the graphics device up once per suite, with an 800 × 600 depth buffer; each
// test starts from the default state on a black screen with the depth cleared to the far plane.
class OffscreenEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        UseOffscreenDrivers();
        CApplication::SetScreenSize(kScreenWidth, kScreenHeight);
        CApplication::SetWindowed(true);
        CApplication::SetCursorVisible(true);
        CApplication::SetDevices(DeviceFlags::kGraphics);
        started_ = CApplication::CreateWindowAndDevices();
        if (started_) {
            depthBuffer_ = CSurface::CreateDepthStencil(kScreenWidth, kScreenHeight);
            depthBuffer_->SetDepthStencil();
        }
    }

    static void TearDownTestSuite() {
        depthBuffer_ = nullptr;
        CApplication::Shutdown();
    }

    void SetUp() override {
        ASSERT_TRUE(started_) << "no OpenGL 3.3 core context on the offscreen video driver";
        CGraphics::ResetStateCaches();
        CGraphics::SetDefaultState();
        CGraphics::SetRenderState(RenderState::kAlphaTestEnable, 0);
        CGraphics::SetRenderState(RenderState::kDepthFunction, CompareFunction::kLess);
        CGraphics::SetPowerOfTwoTextures(false);
        ASSERT_TRUE(CGraphics::BeginScene());
        CGraphics::ClearTarget(0xFF000000);
        CGraphics::ClearDepth(2.0f);
    }

    static uint32_t PixelAt(int x, int y) {
        const std::vector<uint32_t> pixels = CGraphics::ReadPixels(Rect{x, y, x + 1, y + 1});
        return pixels.empty() ? 0 : pixels[0];
    }

    // The colour channels only: the back buffer's alpha is not part of what is shown.
    static uint32_t RgbAt(int x, int y) { return PixelAt(x, y) & 0x00FFFFFF; }

    inline static bool started_ = false;
    inline static CSurface* depthBuffer_ = nullptr;
};

}  // namespace skarn::test
