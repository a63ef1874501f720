/*
 * Forces the loss of the graphics device and checks what the next Present brings back: device
 * copies of textures, sprite buffers and the depth buffer, the cached render states, and the
 * number and spacing of reset tries. Each of these tests calls ForceDeviceLoss and then Present,
 * and afterwards draws and reads pixels or looks at the quit flag. One test leaves device loss
 * aside and follows a requested screenshot through Present into a file. The retry tests swap in a
 * fake frame clock, so waits are recorded and no real time passes.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/app/platform.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitive.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/sprite.h"
#include "tests/engine/core/fake_frame_clock.h"
#include "tests/engine/core/offscreen_fixture.h"
#include "tests/support/temp_dir.h"

namespace skarn::engine {

namespace {

using DeviceLossTest = skarn::test::OffscreenEngineTest;

TEST_F(DeviceLossTest, ForcedLossKeepsTexturePixelsAndStagedTriangles) {
    CTexture* texture = CTexture::Create(8, 8, true);
    texture->Fill(0xFF00FF00);
    texture->FillRect(Rect{0, 0, 4, 8}, 0xFFFF0000);
    texture->Update();
    CSprite* sprite = CSprite::Create(2, 1, kBlendAlpha);
    sprite->SetTexture(texture, 0);
    const Rect source{0, 0, 8, 8};
    // Only staged here: the rectangle's two triangles have to outlive the loss, because Render
    // runs after it.
    sprite->DrawRect(Rect{20, 20, 28, 28}, 0.0f, &source, 0xFFFFFFFF, 1);

    CGraphics::ForceDeviceLoss();
    CGraphics::Present();

    EXPECT_NE(texture->GetDeviceTexture(), 0u);
    EXPECT_NE(depthBuffer_->GetDeviceSurface(), 0u);
    EXPECT_TRUE(sprite->HasDeviceBuffer());
    EXPECT_EQ(CGraphics::GetDepthSurface(), depthBuffer_);
    ASSERT_EQ(sprite->GetTriangleCount(), 2);
    EXPECT_EQ(texture->GetPixel(1, 1), 0xFFFF0000u);

    CGraphics::BeginScene();
    CGraphics::ClearTarget(0xFF000000);
    sprite->Render();
    // The 8 × 8 texture lands unscaled on x 20 to 27, so x 21 shows texel 1 from the red left half
    // and x 26 shows texel 6 from the green right half.
    EXPECT_EQ(RgbAt(21, 24), 0xFF0000u);
    EXPECT_EQ(RgbAt(26, 24), 0x00FF00u);
    sprite->Release();
    texture->Release();
}

TEST_F(DeviceLossTest, CachedStatesReachTheNewDeviceAndStayAuthoritative) {
    CGraphics::SetBlendMode(kBlendAdditive);
    CGraphics::SetRenderState(RenderState::kDepthFunction, CompareFunction::kLess);
    const int before = CGraphics::GetDeviceStateChangeCount();
    CGraphics::ForceDeviceLoss();
    CGraphics::Present();
    EXPECT_GT(CGraphics::GetDeviceStateChangeCount(), before) << "known states are applied again";
    EXPECT_EQ(CGraphics::GetRenderState(RenderState::kSourceBlend), BlendFactor::kOne);
    EXPECT_EQ(CGraphics::GetRenderState(RenderState::kDestinationBlend), BlendFactor::kOne);
    const int afterReset = CGraphics::GetDeviceStateChangeCount();
    // Setting the blend that is already cached must cost no device change, even though the device
    // behind the cache is new.
    CGraphics::SetBlendMode(kBlendAdditive);
    EXPECT_EQ(CGraphics::GetDeviceStateChangeCount(), afterReset);

    // The re-applied additive blend is really in force, and the depth buffer is selected again.
    CGraphics::BeginScene();
    CGraphics::ClearTarget(0xFF000000);
    CGraphics::ClearDepth(2.0f);
    CSprite* sprite = CSprite::Create(2, 0, kBlendAdditive);
    sprite->DrawRect(Rect{0, 0, 10, 10}, 0.0f, nullptr, 0xFF101010, 0);
    sprite->Render();
    sprite->Render();
    // Black plus 0x10 twice gives 0x20 in each channel; a plain overwrite would leave 0x101010.
    EXPECT_EQ(RgbAt(5, 5), 0x202020u);
    CSprite* mask = CSprite::Create(1, 0, kBlendDepthOnly);
    CGraphics::SetRenderState(RenderState::kDepthEnable, 1);
    CGraphics::SetRenderState(RenderState::kDepthWriteEnable, 1);
    // Lays down depth 500 and leaves the colour alone. The white rectangle below has the same
    // depth, and kLess, set before the loss, rejects equal depths, so the pixel stays 0x202020.
    // Without a working depth buffer the white would be added.
    mask->DrawRect(Rect{0, 0, 10, 10}, 500.0f, nullptr, 0xFFFFFFFF, 0);
    mask->Render();
    sprite->Reset();
    sprite->DrawRect(Rect{0, 0, 10, 10}, 500.0f, nullptr, 0xFFFFFFFF, 0);
    sprite->Render();
    EXPECT_EQ(RgbAt(5, 5), 0x202020u);
    CGraphics::SetRenderState(RenderState::kDepthEnable, 0);
    CGraphics::SetRenderState(RenderState::kDepthWriteEnable, 0);
    mask->Release();
    sprite->Release();
}

TEST_F(DeviceLossTest, PresentWritesTheShownFrameAsAPictureWhenAsked) {
    skarn::test::TempDir folder;
    setenv("SKARN_SCREENSHOT_DIR", folder.Path().c_str(), 1);
    CPrimitive::Begin(kBlendOpaque);
    CPrimitive::FillBox(Rect{0, 0, 100, 100}, 0xFFFF0000);
    CGraphics::RequestScreenshot("frame");
    CGraphics::Present();
    CGraphics::RequestScreenshot("../escape");
    CGraphics::Present();
    // Cleared before the assertions, since a failed ASSERT returns at once and would leave the
    // variable set.
    unsetenv("SKARN_SCREENSHOT_DIR");
    std::ifstream picture(folder.Path() / "frame.png", std::ios::binary);
    ASSERT_TRUE(picture.good());
    char signature[8] = {};
    picture.read(signature, sizeof signature);
    // A PNG file starts with the byte 0x89, so the letters begin at index 1.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_FALSE(std::filesystem::exists(folder.Path().parent_path() / "escape.png"));
    // The back buffer keeps its pixels across Present.
    EXPECT_EQ(RgbAt(50, 50), 0xFF0000u);
}

// A reset that keeps failing ends the program; the suite brings up its own device.
class FailingResetTest : public skarn::test::OffscreenEngineTest {};

TEST_F(FailingResetTest, TenFailedResetsHundredMillisecondsApartQuitTheProgram) {
    skarn::test::FakeFrameClock clock;
    skarn::engine::SetFrameClock(&clock);
    CGraphics::ForceDeviceLoss(10);
    CGraphics::Present();
    // The clock lives on this test's stack, so the engine has to let go of it before the test
    // returns.
    skarn::engine::SetFrameClock(nullptr);
    EXPECT_TRUE(CApplication::IsQuitRequested());
    // Sleeps fall between tries and none follows the last, so ten failures give nine sleeps.
    EXPECT_EQ(clock.sleeps, std::vector<uint32_t>(9, 100));
}

TEST_F(FailingResetTest, AResetThatSucceedsOnATryBeforeTheTenthRecovers) {
    skarn::test::FakeFrameClock clock;
    skarn::engine::SetFrameClock(&clock);
    CTexture* texture = CTexture::Create(4, 4, true);
    texture->Fill(0xFF0000FF);
    CGraphics::ForceDeviceLoss(3);
    CGraphics::Present();
    skarn::engine::SetFrameClock(nullptr);
    // Three tries fail, each followed by a sleep, and the fourth succeeds.
    EXPECT_EQ(clock.sleeps.size(), 3u);
    EXPECT_NE(texture->GetDeviceTexture(), 0u);
    CGraphics::BeginScene();
    CGraphics::SetTextureInset(0.0f);
    texture->Draw(Rect{0, 0, 4, 4}, 0.0f, Rect{0, 0, 4, 4}, 0xFFFFFFFF, kBlendOpaque);
    EXPECT_EQ(RgbAt(1, 1), 0x0000FFu);
    texture->Release();
}

}  // namespace

}  // namespace skarn::engine
