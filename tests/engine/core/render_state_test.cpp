/*
 * Checks what the render states do to pixels and what the state cache lets through to the device.
 * Most tests follow one path: choose the state, draw shapes or a sprite batch, then read back a
 * pixel whose colour can be worked out by hand. The others query the cached states or the device's
 * change counter. State is shared by the whole graphics device, so the tests lean on the fixture's
 * reset before each one. Where SetClientStartState is used, single states are changed after it,
 * because it sets many of them itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitive.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/sprite.h"
#include "tests/engine/core/offscreen_fixture.h"

namespace skarn::engine {

namespace {

using RenderStateTest = skarn::test::OffscreenEngineTest;

// Returns one 8-bit channel scaled to 0..1; the shift is 16 for red, 8 for green, 0 for blue and
// 24 for alpha.
double Channel(uint32_t colour, int shift) {
    return static_cast<double>((colour >> shift) & 0xFF) / 255.0;
}

// The blend equation of each mode for one channel: source, destination, source alpha.
double Blend(int mode, double s, double d, double a) {
    // Modes that can leave the range 0..1 are clamped as the target would clamp them. Mode 1 on
    // red, with source 0x40, destination 0x60 and alpha 0x80, gives 64 * 0.502 + 96 * 0.498, about
    // 80.
    switch (mode) {
        case 0:
            return s;
        case 1:
            return s * a + d * (1 - a);
        case 2:
            return std::min(1.0, s * a + d);
        case 3:
            return std::max(0.0, d - s * a);
        case 4:
            return d * s;
        case 5:
            return std::min(1.0, s + d);
        case 6:
            return std::min(1.0, d * s + d);
        case 7:
            return (1 - d) * s;
        default:
            return d;
    }
}

TEST_F(RenderStateTest, EachBlendModeGivesItsResultOnAKnownDestination) {
    constexpr uint32_t kDestination = 0xFF604020;
    constexpr uint32_t kSource = 0x80406030;
    // Mode 8 has no case in Blend and takes the default, so the destination is expected to come
    // through unchanged.
    for (int mode = 0; mode <= 8; ++mode) {
        // Boxes are 16 wide and start 20 apart, so no mode draws over another's result.
        const Rect box{10 + mode * 20, 10, 26 + mode * 20, 26};
        // The destination goes down opaque first; otherwise every blend would start from the black
        // screen and the modes that depend on the destination could not be told apart.
        CPrimitive::Begin(kBlendOpaque);
        CPrimitive::FillBox(box, kDestination);
        CPrimitive::Begin(mode);
        CPrimitive::FillBox(box, kSource);
        CPrimitive::End();
        const uint32_t result = RgbAt(box.left + 8, box.top + 8);
        for (const int shift : {16, 8, 0}) {
            const double expected =
                Blend(mode, Channel(kSource, shift), Channel(kDestination, shift), Channel(kSource, 24)) *
                255.0;
            // Two steps of 255 allow for rounding in the alpha product and again when the target
            // stores the result.
            EXPECT_NEAR(static_cast<double>((result >> shift) & 0xFF), expected, 2.0)
                << "mode " << mode << " channel shift " << shift;
        }
    }
}

TEST_F(RenderStateTest, SubtractiveModeLeavesTheBlendFactorsAlone) {
    // Additive is set first to give both factors a known value. Neither the subtractive mode nor
    // the unknown mode 9 may replace it.
    CGraphics::SetBlendMode(kBlendAdditive);
    CGraphics::SetBlendMode(kBlendSubtractive);
    CGraphics::SetBlendMode(9);
    EXPECT_EQ(CGraphics::GetRenderState(RenderState::kSourceBlend), BlendFactor::kOne);
    EXPECT_EQ(CGraphics::GetRenderState(RenderState::kDestinationBlend), BlendFactor::kOne);
}

TEST_F(RenderStateTest, OnlyARealChangeReachesTheDevice) {
    CGraphics::SetRenderState(RenderState::kAlphaReference, 1);
    // The baseline is taken after the first write, so the repeat of the same value must cost
    // nothing. The stage, blend and texture calls below likewise ask for what is already in force
    // after the fixture's SetUp.
    const int before = CGraphics::GetDeviceStateChangeCount();
    CGraphics::SetRenderState(RenderState::kAlphaReference, 1);
    CGraphics::SetTextureStageState(0, TextureStageState::kColourOperation, TextureOperation::kModulate);
    CGraphics::SetBlendMode(kBlendOpaque);
    CGraphics::SetTexture(nullptr, 2);
    EXPECT_EQ(CGraphics::GetDeviceStateChangeCount(), before);
    // A value that does change must count exactly once, which shows that the counter works and
    // that the equality above means something.
    CGraphics::SetRenderState(RenderState::kAlphaReference, 2);
    EXPECT_EQ(CGraphics::GetDeviceStateChangeCount(), before + 1);
    // Outside the tables: ignored.
    CGraphics::SetRenderState(256, 1);
    CGraphics::SetTextureStageState(4, 1, 1);
    EXPECT_EQ(CGraphics::GetDeviceStateChangeCount(), before + 1);
}

// A 16 × 16 texture: the left half opaque white, the right half alpha 0 (black).
CTexture* HalfTransparentTexture() {
    CTexture* texture = CTexture::Create(16, 16, true);
    texture->Fill(0x00000000);
    texture->FillRect(Rect{0, 0, 8, 16}, 0xFFFFFFFF);
    texture->Update();
    // The caller takes over the creating reference and has to release it.
    return texture;
}

TEST_F(RenderStateTest, AlphaTestDropsTexelsOfAlphaZero) {
    CTexture* texture = HalfTransparentTexture();
    CSprite* sprite = CSprite::Create(1, 1, kBlendOpaque);
    sprite->SetTexture(texture, 0);
    const Rect source{0, 0, 16, 16};
    for (const bool alphaTest : {false, true}) {
        // Each pass gets its own strip of the screen, at row 10 or row 40, so the second cannot
        // cover the first.
        const int top = alphaTest ? 40 : 10;
        CPrimitive::Begin(kBlendOpaque);
        CPrimitive::FillBox(Rect{0, top, 64, top + 16}, 0xFF0000FF);
        CGraphics::SetClientStartState();
        // Has to follow SetClientStartState, which switches the alpha test on and would undo this
        // setting.
        CGraphics::SetRenderState(RenderState::kAlphaTestEnable, alphaTest ? 1 : 0);
        sprite->Reset();
        sprite->DrawRect(Rect{0, top, 16, top + 16}, 0.0f, &source, 0xFFFFFFFF, 1);
        sprite->Render();
        EXPECT_EQ(RgbAt(3, top + 8), 0xFFFFFFu);
        // With opaque blending a texel of alpha 0 still writes its black colour. Only the alpha
        // test discards it and lets the blue strip show.
        EXPECT_EQ(RgbAt(12, top + 8), alphaTest ? 0x0000FFu : 0x000000u) << "alpha test " << alphaTest;
    }
    sprite->Release();
    texture->Release();
}

TEST_F(RenderStateTest, DepthOnlyDrawMasksALaterDrawAtTheSameDepth) {
    CSprite* disc = CSprite::Create(1, 0, kBlendDepthOnly);
    CSprite* overlay = CSprite::Create(1, 0, kBlendOpaque);
    CPrimitive::Begin(kBlendOpaque);
    CPrimitive::FillBox(Rect{0, 0, 200, 100}, 0xFF202020);
    CGraphics::SetClientStartState();
    // SetClientStartState leaves depth testing and depth writing off, so both are enabled after
    // it. Without the write the first draw would leave no mask.
    CGraphics::SetRenderState(RenderState::kDepthEnable, 1);
    CGraphics::SetRenderState(RenderState::kDepthWriteEnable, 1);
    disc->DrawRect(Rect{50, 20, 100, 70}, 1000.0f, nullptr, 0xFFFFFFFF, 0);
    disc->Render();
    EXPECT_EQ(RgbAt(75, 45), 0x202020u) << "the depth-only draw must not touch the colour";
    // The depth comparison is "less", so an equal depth of 1000 fails where the first quad wrote
    // it, in 50..100 by 20..70, and passes elsewhere.
    overlay->DrawRect(Rect{0, 0, 200, 100}, 1000.0f, nullptr, 0xFFFF0000, 0);
    overlay->Render();
    EXPECT_EQ(RgbAt(75, 45), 0x202020u);
    EXPECT_EQ(RgbAt(10, 10), 0xFF0000u);
    EXPECT_EQ(RgbAt(150, 45), 0xFF0000u);
    // Nearer than the disc shows through it.
    overlay->Reset();
    // The batch has room for one quad, so without the Reset the new quad would be dropped and the
    // old one drawn again.
    overlay->DrawRect(Rect{0, 0, 200, 100}, 999.0f, nullptr, 0xFF00FF00, 0);
    overlay->Render();
    EXPECT_EQ(RgbAt(75, 45), 0x00FF00u);
    disc->Release();
    overlay->Release();
}

TEST_F(RenderStateTest, TextureTimesVertexColour) {
    CTexture* texture = CTexture::Create(4, 4, true);
    texture->Fill(0xFF80FF40);
    texture->Update();
    CSprite* sprite = CSprite::Create(1, 1, kBlendOpaque);
    sprite->SetTexture(texture, 0);
    CGraphics::SetClientStartState();
    const Rect source{0, 0, 4, 4};
    sprite->DrawRect(Rect{0, 0, 8, 8}, 0.0f, &source, 0xFF808080, 1);
    sprite->Render();
    const uint32_t pixel = RgbAt(4, 4);
    // Each channel is texel times vertex colour over 255: red 0x80 * 0x80 / 255 is about 0x40,
    // green 0xFF * 0x80 / 255 is 0x80, blue 0x40 * 0x80 / 255 is about 0x20.
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 0x40, 1);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 0x80, 1);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x20, 1);
    sprite->Release();
    texture->Release();
}

TEST_F(RenderStateTest, ClientStartStateSetsTheDocumentedValues) {
    CGraphics::SetClientStartState();
    EXPECT_EQ(CGraphics::GetRenderState(RenderState::kSourceBlend), BlendFactor::kSourceAlpha);
    EXPECT_EQ(CGraphics::GetRenderState(RenderState::kDestinationBlend), BlendFactor::kInverseSourceAlpha);
    EXPECT_EQ(CGraphics::GetRenderState(RenderState::kCullMode), CullMode::kCounterClockwise);
    // Together these three states keep a pixel when its alpha is at least 1, so only fully
    // transparent ones are dropped.
    EXPECT_EQ(CGraphics::GetRenderState(RenderState::kAlphaTestEnable), 1u);
    EXPECT_EQ(CGraphics::GetRenderState(RenderState::kAlphaReference), 1u);
    EXPECT_EQ(CGraphics::GetRenderState(RenderState::kAlphaFunction), CompareFunction::kGreaterEqual);
    EXPECT_EQ(CGraphics::GetRenderState(RenderState::kDepthFunction), CompareFunction::kLess);
    EXPECT_EQ(CGraphics::GetRenderState(RenderState::kDepthEnable), 0u);
    EXPECT_EQ(CGraphics::GetRenderState(RenderState::kDepthWriteEnable), 0u);
    EXPECT_EQ(CGraphics::GetTextureStageState(0, TextureStageState::kColourOperation),
              TextureOperation::kModulate);
    EXPECT_EQ(CGraphics::GetTextureStageState(1, TextureStageState::kColourOperation),
              TextureOperation::kDisable);
    // Sprite quads wind clockwise on screen and survive the culling.
    CSprite* sprite = CSprite::Create(1, 0, kBlendOpaque);
    sprite->DrawRect(Rect{0, 0, 8, 8}, 0.0f, nullptr, 0xFF00FF00, 0);
    sprite->Render();
    EXPECT_EQ(RgbAt(4, 4), 0x00FF00u);
    // Mirrored left to right, the quad winds counter-clockwise and is culled.
    sprite->Reset();
    // Left is greater than right here, which mirrors the quad while it still covers columns 20 to
    // 28, where the sample is taken.
    sprite->DrawRect(Rect{28, 0, 20, 8}, 0.0f, nullptr, 0xFFFF0000, 0);
    sprite->Render();
    EXPECT_EQ(RgbAt(24, 4), 0x000000u);
    sprite->Release();
}

TEST_F(RenderStateTest, ViewportLimitsDrawingAndClears) {
    CGraphics::SetViewport(Rect{100, 100, 200, 150});
    Rect viewport;
    CGraphics::GetViewport(&viewport);
    EXPECT_EQ(viewport.left, 100);
    EXPECT_EQ(viewport.bottom, 150);
    // White is cleared under the small viewport and then covered in red. Had the clear ignored the
    // viewport, white would show at the outside samples below.
    CGraphics::ClearTarget(0xFFFFFFFF);
    CPrimitive::Begin(kBlendOpaque);
    CPrimitive::FillBox(Rect{0, 0, 800, 600}, 0xFFFF0000);
    // The full viewport is restored before reading back, so that the pixels outside the small one
    // are looked at under normal conditions.
    CGraphics::SetViewport(Rect{0, 0, 800, 600});
    EXPECT_EQ(RgbAt(150, 120), 0xFF0000u);
    EXPECT_EQ(RgbAt(100, 100), 0xFF0000u);
    // The viewport's left and top are inside it, its right and bottom are not: (100, 100) is red,
    // while column 99 and row 150 stay black.
    EXPECT_EQ(RgbAt(99, 120), 0x000000u);
    EXPECT_EQ(RgbAt(150, 150), 0x000000u);
}

}  // namespace

}  // namespace skarn::engine
