/*
 * Keeps the render states, texture stage states, texture bindings and viewport that the game last
 * asked for, and passes them on to the GL device. A setter compares the new value with its cached
 * copy, returns early when they match, and otherwise stores the value before forwarding it. Values
 * set while no device exists are therefore kept, though not applied. CreateDevice empties the
 * caches and then sets the defaults, so that each default really reaches the new device. After a
 * device loss, Restore replays the cached values, and Present is where a forced loss is acted on.
 */
#include "engine/graphics/graphics.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

#include "engine/app/application.h"
#include "engine/app/frame_pacer.h"
#include "engine/app/platform.h"
#include "engine/graphics/gl_device.h"
#include "engine/graphics/screenshot.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/sprite.h"

namespace skarn::engine {

namespace {

using skarn::engine::GlDevice;

// Restore gives up on the tenth failing reset: with 3 failures it sleeps 3 times, 300 ms in all,
// and goes on; with 10 it sleeps 9 times and then quits the application.
constexpr int kResetAttempts = 10;
constexpr uint32_t kResetRetryMs = 100;
// What a device without its own limit is assumed to take.
constexpr int kDefaultMaxTextureSize = 4096;

// State shared by the static methods of CGraphics. Pointers in it are plain observers: storing a
// texture or surface here takes no reference.
struct GraphicsState {
    std::array<uint32_t, CGraphics::kRenderStateCount> renderStates{};
    std::array<std::array<uint32_t, CGraphics::kTextureStageStateCount>, CGraphics::kTextureStages>
        stageStates{};
    std::array<CTexture*, CGraphics::kTextureStages> textures{};
    Rect viewport{};
    float textureInset = 0.5f;
    // Counts changed cache entries, including those made without a device, plus the values Restore
    // sends again. Reset leaves it alone, so it keeps growing across devices.
    int deviceChanges = 0;
    // Set by ForceDeviceLoss and consumed by the next Present.
    bool lossForced = false;
    int failingResets = 0;
    bool powerOfTwoTextures = false;
    int maxTextureSize = kDefaultMaxTextureSize;
    // Remembered so that Restore can attach it again once the back buffer has been rebuilt.
    CSurface* depthSurface = nullptr;
    // Name for the next presented frame's screenshot; empty when none was asked for.
    std::string screenshotName;
    int presentedFrames = 0;

    ResourceList surfaces;
    ResourceList textureList;
    ResourceList spriteBatches;
    ResourceList fonts;
    ResourceList fontSprites;

    GraphicsState() { Reset(); }
    // Marks the cached states as unknown rather than zero, because zero is a real value for many
    // of them and setting it would then be skipped as unchanged. Viewport, texture inset, counters
    // and resource lists are not touched.
    void Reset() {
        renderStates.fill(CGraphics::kUnknownState);
        for (auto& stage : stageStates) {
            stage.fill(CGraphics::kUnknownState);
        }
        textures.fill(nullptr);
    }
};

// Built on first use, so it is ready even when another file's static initialiser calls into
// CGraphics.
GraphicsState& State() {
    static GraphicsState state;
    return state;
}

struct BlendFactors {
    uint32_t source;
    uint32_t destination;
};

// Indexed by blend mode, so the {0, 0} row must stay to keep the later modes at their index. Mode
// 1 is ordinary transparency: with source alpha 0.5 the result is half source and half target.
// Mode 8 multiplies the source by zero and the target by one, which leaves the colours as they
// were.
constexpr BlendFactors kBlendModes[] = {
    {BlendFactor::kOne, BlendFactor::kZero},
    {BlendFactor::kSourceAlpha, BlendFactor::kInverseSourceAlpha},
    {BlendFactor::kSourceAlpha, BlendFactor::kOne},
    {0, 0},
    {BlendFactor::kZero, BlendFactor::kSourceColour},
    {BlendFactor::kOne, BlendFactor::kOne},
    {BlendFactor::kDestinationColour, BlendFactor::kOne},
    {BlendFactor::kInverseDestinationColour, BlendFactor::kZero},
    {BlendFactor::kZero, BlendFactor::kOne},
};

// Turns edges into a size: a viewport of left 10, top 20, right 110, bottom 220 reaches the device
// as 100 by 200.
void ApplyViewport() {
    if (GlDevice* device = GlDevice::Get()) {
        const Rect& viewport = State().viewport;
        device->SetViewport(viewport.left, viewport.top, viewport.right - viewport.left,
                            viewport.bottom - viewport.top);
    }
}

// Frames named in SKARN_SCREENSHOT_FRAMES ("120,600") are written without being asked for.
bool IsScreenshotFrame(int frame) {
    const char* frames = std::getenv("SKARN_SCREENSHOT_FRAMES");
    if (frames == nullptr) {
        return false;
    }
    // strtol stops at the first character that is not part of a number, and the loop then steps
    // over separators one at a time. "120,600" gives 120, skips the comma and gives 600. A dash is
    // read as a minus sign, so "10-20" means the frames 10 and -20, not a range.
    for (const char* cursor = frames; *cursor != '\0';) {
        char* end = nullptr;
        const long value = std::strtol(cursor, &end, 10);
        if (end == cursor) {
            ++cursor;
            continue;
        }
        if (value == frame) {
            return true;
        }
        cursor = end;
    }
    return false;
}

// Tells the device-backed objects to let go of what they hold on the device, while the context
// still exists. Fonts and font sprites are not visited.
void ReleaseDeviceObjects() {
    CGraphics::Surfaces().ForEach<CSurface>([](CSurface* surface) { surface->OnLostDevice(); });
    CGraphics::Textures().ForEach<CTexture>([](CTexture* texture) { texture->OnLostDevice(); });
    CGraphics::SpriteBatches().ForEach<CSprite>([](CSprite* sprite) { sprite->OnLostDevice(); });
}

// Counterpart of ReleaseDeviceObjects, visiting the same three lists in the same order.
void RecreateDeviceObjects() {
    CGraphics::Surfaces().ForEach<CSurface>([](CSurface* surface) { surface->OnResetDevice(); });
    CGraphics::Textures().ForEach<CTexture>([](CTexture* texture) { texture->OnResetDevice(); });
    CGraphics::SpriteBatches().ForEach<CSprite>([](CSprite* sprite) { sprite->OnResetDevice(); });
}

}  // namespace

void CGraphics::Present() {
    GlDevice* device = GlDevice::Get();
    if (device == nullptr) {
        return;
    }
    GraphicsState& state = State();
    if (state.lossForced) {
        // Cleared before restoring, so one request causes one restore.
        state.lossForced = false;
        Restore();
        // Fetched again because Restore can end in CApplication::Quit.
        device = GlDevice::Get();
        if (device == nullptr) {
            return;
        }
    }
    // Counted before the name is chosen, so the first frame after CreateDevice is number 1.
    ++state.presentedFrames;
    std::string name = std::move(state.screenshotName);
    // A moved-from string has an unspecified value; clearing it keeps the same name from being
    // used for the next frame. The request is used up even when no screenshot directory is set.
    state.screenshotName.clear();
    // A name given through RequestScreenshot wins over the automatic one.
    if (name.empty() && IsScreenshotFrame(state.presentedFrames)) {
        name = "frame_" + std::to_string(state.presentedFrames);
    }
    const bool capture = !name.empty() && skarn::engine::ScreenshotDirectory() != nullptr;
    std::vector<uint32_t> shown;
    // Passing null for the pixels spares the read-back on frames that are not captured.
    device->PresentToWindow(skarn::engine::DrawOverlays, capture ? &shown : nullptr);
    if (capture) {
        skarn::engine::WriteScreenshot(name, shown, device->GetWidth(), device->GetHeight());
    }
}

void CGraphics::Finish() {
    if (GlDevice* device = GlDevice::Get()) {
        // Gathered vertices have not been given to GL yet, so glFinish alone would not wait for
        // them.
        device->FlushGathered();
        glFinish();
    }
}

void CGraphics::ClearDepth(float value) {
    if (GlDevice* device = GlDevice::Get()) {
        device->ClearDepth(value);
    }
}

void CGraphics::ClearTarget(uint32_t colour) {
    if (GlDevice* device = GlDevice::Get()) {
        device->ClearColour(colour);
    }
}

bool CGraphics::BeginScene() {
    GlDevice* device = GlDevice::Get();
    if (device == nullptr) {
        return false;
    }
    device->Bind();
    return true;
}

void CGraphics::EndScene() {
    if (GlDevice* device = GlDevice::Get()) {
        device->FlushGathered();
        // Submits the work without waiting for it, unlike Finish.
        glFlush();
    }
}

void CGraphics::SetRenderState(int state, uint32_t value) {
    if (state < 0 || state >= kRenderStateCount) {
        return;
    }
    // A reference into the cache, so the assignment below updates the stored entry itself.
    uint32_t& cached = State().renderStates[static_cast<size_t>(state)];
    if (cached == value) {
        return;
    }
    cached = value;
    ++State().deviceChanges;
    if (GlDevice* device = GlDevice::Get()) {
        device->ApplyRenderState(state, value);
    }
}

uint32_t CGraphics::GetRenderState(int state) {
    if (state < 0 || state >= kRenderStateCount) {
        // The same answer as for a state that was never set, so callers cannot tell the two apart.
        return kUnknownState;
    }
    return State().renderStates[static_cast<size_t>(state)];
}

void CGraphics::SetTextureStageState(int stage, int state, uint32_t value) {
    if (stage < 0 || stage >= kTextureStages || state < 0 || state >= kTextureStageStateCount) {
        return;
    }
    uint32_t& cached = State().stageStates[static_cast<size_t>(stage)][static_cast<size_t>(state)];
    if (cached == value) {
        return;
    }
    cached = value;
    ++State().deviceChanges;
    if (GlDevice* device = GlDevice::Get()) {
        device->ApplyTextureStageState(stage, state, value);
    }
}

uint32_t CGraphics::GetTextureStageState(int stage, int state) {
    if (stage < 0 || stage >= kTextureStages || state < 0 || state >= kTextureStageStateCount) {
        return kUnknownState;
    }
    return State().stageStates[static_cast<size_t>(stage)][static_cast<size_t>(state)];
}

void CGraphics::SetTexture(CTexture* texture, int stage) {
    if (stage < 0 || stage >= kTextureStages) {
        return;
    }
    CTexture*& cached = State().textures[static_cast<size_t>(stage)];
    // Compares objects, not GL handles: a texture whose handle has changed is not bound again
    // until its cache entry is cleared, as Restore does.
    if (cached == texture) {
        return;
    }
    cached = texture;
    ++State().deviceChanges;
    if (GlDevice* device = GlDevice::Get()) {
        device->BindTexture(stage, texture != nullptr ? texture->GetDeviceTexture() : 0);
    }
}

CTexture* CGraphics::GetTexture(int stage) {
    if (stage < 0 || stage >= kTextureStages) {
        return nullptr;
    }
    return State().textures[static_cast<size_t>(stage)];
}

// Sets the two factors and leaves kAlphaBlendEnable as it is, so blending must be switched on
// separately. The subtractive mode is ignored and the previous factors stay in force.
void CGraphics::SetBlendMode(int mode) {
    if (mode < 0 || mode > kBlendDepthOnly || mode == kBlendSubtractive) {
        return;
    }
    SetRenderState(RenderState::kSourceBlend, kBlendModes[mode].source);
    SetRenderState(RenderState::kDestinationBlend, kBlendModes[mode].destination);
}

// Modes 2 and 3 both fill solidly and differ in shading: 2 is flat, 3 is smooth. Points and
// wireframe (0 and 1) are smooth as well.
void CGraphics::SetFillMode(int mode) {
    static constexpr uint32_t kFill[] = {FillMode::kPoint, FillMode::kWireframe, FillMode::kSolid,
                                         FillMode::kSolid};
    if (mode < 0 || mode > 3) {
        return;
    }
    SetRenderState(RenderState::kFillMode, kFill[mode]);
    SetRenderState(RenderState::kShadeMode, mode == 2 ? ShadeMode::kFlat : ShadeMode::kSmooth);
}

void CGraphics::SetViewport(const Rect& rectangle) {
    // Stored even without a device and sent again even when unchanged, since the viewport bypasses
    // the change check.
    State().viewport = rectangle;
    ApplyViewport();
}

void CGraphics::GetViewport(Rect* rectangle) {
    if (rectangle != nullptr) {
        *rectangle = State().viewport;
    }
}

float CGraphics::GetTextureInset() {
    return State().textureInset;
}
void CGraphics::SetTextureInset(float inset) {
    State().textureInset = inset;
}

// After this, setting a state to the value it already had reaches the device again. CreateDevice
// needs that, because a new device knows nothing of values cached for an earlier one.
void CGraphics::ResetStateCaches() {
    State().Reset();
    // An empty binding cache must be true of the device too.
    if (GlDevice* device = GlDevice::Get()) {
        for (int stage = 0; stage < kTextureStages; ++stage) {
            device->BindTexture(stage, 0);
        }
    }
}

// Goes through the caching setters, so values already in force are skipped; call ResetStateCaches
// first when the device itself may disagree.
void CGraphics::SetDefaultState() {
    GlDevice* device = GlDevice::Get();
    SetViewport(
        Rect{0, 0, device != nullptr ? device->GetWidth() : 0, device != nullptr ? device->GetHeight() : 0});
    SetRenderState(RenderState::kCullMode, CullMode::kNone);
    SetRenderState(RenderState::kDepthEnable, 0);
    SetRenderState(RenderState::kDepthWriteEnable, 0);
    SetRenderState(RenderState::kDitherEnable, 0);
    SetRenderState(RenderState::kLighting, 0);
    SetRenderState(RenderState::kFogEnable, 0);
    SetRenderState(RenderState::kSpecularEnable, 0);
    SetRenderState(RenderState::kColourVertex, 0);
    SetRenderState(RenderState::kAlphaBlendEnable, 1);
    SetRenderState(RenderState::kTextureFactor, 0xFFFFFFFF);
    SetFillMode(3);
    SetBlendMode(kBlendOpaque);
    for (int stage = 0; stage < kTextureStages; ++stage) {
        SetTexture(nullptr, stage);
        SetTextureStageState(stage, TextureStageState::kAddressU, TextureAddress::kWrap);
        SetTextureStageState(stage, TextureStageState::kAddressV, TextureAddress::kWrap);
        SetTextureStageState(stage, TextureStageState::kMagnificationFilter, TextureFilter::kLinear);
        SetTextureStageState(stage, TextureStageState::kMinificationFilter, TextureFilter::kLinear);
        SetTextureStageState(stage, TextureStageState::kMipFilter, TextureFilter::kLinear);
        // Stage 0 multiplies the texture with the current colour, and the later stages stay off
        // until someone enables them.
        const uint32_t operation = stage == 0 ? TextureOperation::kModulate : TextureOperation::kDisable;
        SetTextureStageState(stage, TextureStageState::kColourOperation, operation);
        SetTextureStageState(stage, TextureStageState::kAlphaOperation, operation);
        SetTextureStageState(stage, TextureStageState::kColourArgument1, TextureArgument::kTexture);
        SetTextureStageState(stage, TextureStageState::kColourArgument2, TextureArgument::kCurrent);
        SetTextureStageState(stage, TextureStageState::kAlphaArgument1, TextureArgument::kTexture);
        SetTextureStageState(stage, TextureStageState::kAlphaArgument2, TextureArgument::kCurrent);
    }
    SetTextureInset(0.5f);
}

// Changes stage 0 and some render states, and relies on SetDefaultState for the rest, such as the
// filters and the disabled later stages.
void CGraphics::SetClientStartState() {
    SetTextureStageState(0, TextureStageState::kColourArgument1, TextureArgument::kTexture);
    SetTextureStageState(0, TextureStageState::kColourArgument2, TextureArgument::kCurrent);
    SetTextureStageState(0, TextureStageState::kColourOperation, TextureOperation::kModulate);
    SetTextureStageState(0, TextureStageState::kAlphaArgument1, TextureArgument::kTexture);
    SetTextureStageState(0, TextureStageState::kAlphaArgument2, TextureArgument::kCurrent);
    SetTextureStageState(0, TextureStageState::kAlphaOperation, TextureOperation::kModulate);
    SetRenderState(RenderState::kAlphaBlendEnable, 1);
    SetBlendMode(kBlendAlpha);
    SetRenderState(RenderState::kCullMode, CullMode::kCounterClockwise);
    SetRenderState(RenderState::kAlphaTestEnable, 1);
    // With reference 1 and greater-or-equal, alpha 0 is rejected and alpha 1 passes, so just the
    // fully transparent pixels are dropped.
    SetRenderState(RenderState::kAlphaReference, 1);
    SetRenderState(RenderState::kAlphaFunction, CompareFunction::kGreaterEqual);
    SetRenderState(RenderState::kDepthFunction, CompareFunction::kLess);
    SetRenderState(RenderState::kDepthEnable, 0);
    SetRenderState(RenderState::kDepthWriteEnable, 0);
}

// Plays through a device reset: objects release their device side, the simulated failures are
// waited out, the back buffer is rebuilt, objects come back, and the cached state is sent again.
void CGraphics::Restore() {
    GlDevice* device = GlDevice::Get();
    if (device == nullptr) {
        return;
    }
    GraphicsState& state = State();
    ReleaseDeviceObjects();
    int attempt = 0;
    while (state.failingResets > 0) {
        --state.failingResets;
        // Giving up returns with the device objects still released, as the application is on its
        // way out.
        if (++attempt >= kResetAttempts) {
            state.failingResets = 0;
            CApplication::Quit();
            return;
        }
        skarn::engine::GetFrameClock().Sleep(kResetRetryMs);
    }
    device->ResetBackBuffer();
    // Must precede the depth surface step below, which uses one of the recreated objects.
    RecreateDeviceObjects();
    // The back buffer's pixels are gone.
    CApplication::RequestRedraw();
    // The caches are the authority: every known value goes to the device again.
    state.textures.fill(nullptr);
    for (int renderState = 0; renderState < kRenderStateCount; ++renderState) {
        const uint32_t value = state.renderStates[static_cast<size_t>(renderState)];
        if (value != kUnknownState) {
            ++state.deviceChanges;
            // Calls the device directly, because SetRenderState would find the value equal to its
            // cached copy and return.
            device->ApplyRenderState(renderState, value);
        }
    }
    for (int stage = 0; stage < kTextureStages; ++stage) {
        // Matches the emptied texture cache, so the next SetTexture with a real texture is not
        // skipped.
        device->BindTexture(stage, 0);
        for (int stageState = 0; stageState < kTextureStageStateCount; ++stageState) {
            const uint32_t value =
                state.stageStates[static_cast<size_t>(stage)][static_cast<size_t>(stageState)];
            if (value != kUnknownState) {
                ++state.deviceChanges;
                device->ApplyTextureStageState(stage, stageState, value);
            }
        }
    }
    ApplyViewport();
    if (state.depthSurface != nullptr) {
        state.depthSurface->SetDepthStencil();
    }
    device->Bind();
}

bool CGraphics::IsDeviceReady() {
    return GlDevice::Get() != nullptr;
}
int CGraphics::GetDeviceStateChangeCount() {
    return State().deviceChanges;
}
int CGraphics::GetDrawCallCount() {
    const GlDevice* device = GlDevice::Get();
    return device != nullptr ? device->GetDrawCallCount() : 0;
}
int CGraphics::GetProgramBuildCount() {
    const GlDevice* device = GlDevice::Get();
    return device != nullptr ? device->GetProgramBuildCount() : 0;
}
int CGraphics::GetPresentedFrameCount() {
    return State().presentedFrames;
}

// Nothing happens until the next Present. A negative count is treated as 0, which means the reset
// succeeds at once.
void CGraphics::ForceDeviceLoss(int failingResets) {
    State().lossForced = true;
    State().failingResets = std::max(failingResets, 0);
}

std::vector<uint32_t> CGraphics::ReadPixels(const Rect& rectangle) {
    GlDevice* device = GlDevice::Get();
    if (device == nullptr) {
        return {};
    }
    // Clips the request to the back buffer: left -10 and right 50 become 0 and 50, so the result
    // is 50 pixels wide and starts at the buffer's edge, not at the requested one.
    const int left = std::max(rectangle.left, 0);
    const int top = std::max(rectangle.top, 0);
    const int right = std::min(rectangle.right, device->GetWidth());
    const int bottom = std::min(rectangle.bottom, device->GetHeight());
    return device->ReadBackBuffer(left, top, right - left, bottom - top);
}

void CGraphics::RequestScreenshot(const std::string& name) {
    State().screenshotName = name;
}

void CGraphics::SetPowerOfTwoTextures(bool rounded) {
    State().powerOfTwoTextures = rounded;
}
bool CGraphics::GetPowerOfTwoTextures() {
    return State().powerOfTwoTextures;
}
int CGraphics::GetMaxTextureSize() {
    return State().maxTextureSize;
}

ResourceList& CGraphics::Surfaces() {
    return State().surfaces;
}
ResourceList& CGraphics::Textures() {
    return State().textureList;
}
ResourceList& CGraphics::SpriteBatches() {
    return State().spriteBatches;
}
ResourceList& CGraphics::Fonts() {
    return State().fonts;
}
ResourceList& CGraphics::FontSprites() {
    return State().fontSprites;
}

void CGraphics::ReleaseResourceLists() {
    FontSprites().ReleaseAll();
    Fonts().ReleaseAll();
    SpriteBatches().ReleaseAll();
    Surfaces().ReleaseAll();
    Textures().ReleaseAll();
}

bool CGraphics::CreateDevice(int width, int height) {
    if (!GlDevice::Create(width, height)) {
        return false;
    }
    GLint maxSize = 0;
    // Needs a current GL context, hence after Create. The variable stays 0 if the query fails, and
    // the default is then used.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    State().maxTextureSize = maxSize > 0 ? maxSize : kDefaultMaxTextureSize;
    State().presentedFrames = 0;
    ResetStateCaches();
    SetDefaultState();
    ClearTarget(0);
    return true;
}

void CGraphics::DestroyDevice() {
    // Survivors of the lists (still referenced somewhere) must not keep handles of a dead context.
    ReleaseDeviceObjects();
    ReleaseResourceLists();
    State().depthSurface = nullptr;
    // Runs while the device still exists, so its textures are unbound as well as forgotten.
    ResetStateCaches();
    GlDevice::Destroy();
}

void CGraphics::SetDepthSurface(CSurface* surface) {
    State().depthSurface = surface;
    // Null detaches the depth buffer at once; a real surface is merely recorded here, and Restore
    // attaches it through SetDepthStencil.
    if (surface == nullptr) {
        if (GlDevice* device = GlDevice::Get()) {
            device->SetDepthBuffer(0);
        }
    }
}

CSurface* CGraphics::GetDepthSurface() {
    return State().depthSurface;
}

}  // namespace skarn::engine
