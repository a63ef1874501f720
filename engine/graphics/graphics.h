#pragma once

// The device calls of a frame, the cached render state, the viewport and the resource lists.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/list_base.h"
#include "engine/graphics/quad_batch.h"
#include "engine/graphics/render_states.h"

namespace skarn::engine {

class CTexture;
class CSurface;

class CGraphics {
public:
    static constexpr int kRenderStateCount = 256;
    static constexpr int kTextureStageStateCount = 256;
    static constexpr int kTextureStages = 4;
    // What a cache entry holds when the device's value is not known.
    static constexpr uint32_t kUnknownState = 0xFFFFFFFF;

    // Shows the back buffer; restores the device when it was lost.
    static void Present();
    // Waits until the renderer has carried out every command given so far.
    static void Finish();
    static void ClearDepth(float value);
    static void ClearTarget(uint32_t colour);
    static bool BeginScene();
    static void EndScene();

    // Setters compare with the cache; only a change reaches the device. Numbers outside the tables
    // are ignored.
    static void SetRenderState(int state, uint32_t value);
    static uint32_t GetRenderState(int state);
    static void SetTextureStageState(int stage, int state, uint32_t value);
    static uint32_t GetTextureStageState(int stage, int state);
    // Binds the texture's device texture (null unbinds) on the stage.
    static void SetTexture(CTexture* texture, int stage);
    static CTexture* GetTexture(int stage);
    // Sets the two blend factors of the mode; the subtractive mode and values above 8 change nothing.
    static void SetBlendMode(int mode);
    // 0 points, 1 wireframe, 2 solid flat, 3 solid smooth.
    static void SetFillMode(int mode);
    static void SetViewport(const Rect& rectangle);
    static void GetViewport(Rect* rectangle);
    // The half-texel inset of textured quads.
    static float GetTextureInset();
    static void SetTextureInset(float inset);

    static void ResetStateCaches();
    // The state every device starts from.
    static void SetDefaultState();
    // The game's drawing state on top of the defaults: texture × vertex colour, alpha blending,
    // counter-clockwise culling, alpha test dropping texels of alpha 0, depth "less" with test and writes
    // off.
    static void SetClientStartState();

    // Releases and recreates every device-bound object; retries a failing reset, quits after ten.
    static void Restore();
    static bool IsDeviceReady();
    // Device state changes made by the setters (and by re-applying them after a reset).
    static int GetDeviceStateChangeCount();
    // Draw calls that reached the device since it was created.
    static int GetDrawCallCount();
    // Shader programs the device has compiled and linked since it was created.
    static int GetProgramBuildCount();
    // Frames shown since the device was created.
    static int GetPresentedFrameCount();

    // The next Present finds the device lost; the first resets fail as many times as asked.
    static void ForceDeviceLoss(int failingResets = 0);
    // The back buffer's pixels as ARGB, rows top to bottom; empty without a device.
    static std::vector<uint32_t> ReadPixels(const Rect& rectangle);
    // The next Present writes the shown frame as "<name>.png" into SKARN_SCREENSHOT_DIR, when that is set.
    static void RequestScreenshot(const std::string& name);
    // Emulates a device that rounds texture sizes up to powers of two.
    static void SetPowerOfTwoTextures(bool rounded);
    static bool GetPowerOfTwoTextures();
    static int GetMaxTextureSize();

    static ResourceList& Surfaces();
    static ResourceList& Textures();
    static ResourceList& SpriteBatches();
    static ResourceList& Fonts();
    // Font buffers and font sprites.
    static ResourceList& FontSprites();
    // Releases the graphics resource lists in shutdown order.
    static void ReleaseResourceLists();

    // Bring-up and shutdown of the device, called by the application frame.
    static bool CreateDevice(int width, int height);
    static void DestroyDevice();
    // Remembers the depth surface to select again after a reset.
    static void SetDepthSurface(CSurface* surface);
    static CSurface* GetDepthSurface();
};

}  // namespace skarn::engine
