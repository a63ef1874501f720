// The fog of war's mask sees exactly the pixels that stamping the 256 x 256 sight-disc picture as an
// alpha-tested sprite lets through, at every zoom and wherever the view cuts a disc, and hands them
// over as rectangles that cover each seen pixel once.

#include "client/battle/sight_mask.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/battle/battle_scene_field.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/sprite.h"
#include "tests/engine/core/offscreen_fixture.h"

namespace skarn::client {

namespace {

using engine::CGraphics;
using engine::CSprite;
using engine::CTexture;
namespace RenderState = engine::RenderState;
namespace TextureStageState = engine::TextureStageState;
namespace TextureAddress = engine::TextureAddress;
namespace CompareFunction = engine::CompareFunction;

constexpr int kViewLeft = 2;
constexpr int kViewTop = 2;
constexpr Rect kView = {kViewLeft, kViewTop, kViewLeft + SightMask::kSize, kViewTop + SightMask::kSize};
constexpr int kPicture = battle_scene::kSightTextureSize;
constexpr int kRadius = battle_scene::kSightRadius;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Transparent, with the white disc of the half widths centred between texels 127 and 128.
CTexture* PaintDiscPicture() {
    CTexture* picture = CTexture::Create(kPicture, kPicture, true);
    picture->Fill(0);
    for (int k = 0; k < kRadius; ++k) {
        const int half = battle_scene::SightDiscHalfWidth(k);
        for (const int row : {kRadius - 1 - k, kRadius + k}) {
            picture->FillRect({kRadius - half, row, kRadius + half, row + 1}, kWhite);
        }
    }
    picture->Update();
    return picture;
}

Rect DiscAt(int centreX, int centreY, int zoom) {
    const int side = kPicture / zoom;
    return {centreX - side / 2, centreY - side / 2, centreX - side / 2 + side, centreY - side / 2 + side};
}

class SightMaskTest : public skarn::test::OffscreenEngineTest {
protected:
    // What the view shows after stamping the picture over each destination, as the fog once did.
    static std::vector<uint32_t> StampPicture(const std::vector<Rect>& discs) {
        CTexture* picture = PaintDiscPicture();
        CSprite* batch = CSprite::Create(static_cast<int>(discs.size()), 1, engine::kBlendAlpha);
        batch->SetTexture(picture, 0);
        CGraphics::SetViewport(Rect{0, 0, skarn::test::kScreenWidth, skarn::test::kScreenHeight});
        CGraphics::ClearTarget(kBlack);
        CGraphics::SetViewport(kView);
        CGraphics::SetTextureStageState(0, TextureStageState::kAddressU, TextureAddress::kWrap);
        CGraphics::SetTextureStageState(0, TextureStageState::kAddressV, TextureAddress::kWrap);
        CGraphics::SetRenderState(RenderState::kAlphaTestEnable, 1);
        CGraphics::SetRenderState(RenderState::kAlphaReference, 1);
        CGraphics::SetRenderState(RenderState::kAlphaFunction, CompareFunction::kGreaterEqual);
        const Rect source{0, 0, kPicture, kPicture};
        for (const Rect& disc : discs) {
            batch->DrawRect(disc, 0.0f, &source, kWhite, 1);
        }
        batch->Render();
        CGraphics::SetRenderState(RenderState::kAlphaTestEnable, 0);
        batch->Release();
        picture->Release();
        return CGraphics::ReadPixels(kView);
    }
};

// At zooms 1, 2 and 4 the sampler's weights are 0, 1/2 or 1 and the mask matches pixel for pixel. At
// zoom 3 (256 texels over 85 pixels) the renderer's rounding of tiny weights is not reproduced: the
// mask may differ on the disc's edge, by one pixel across, on at most one pixel in a hundred.
TEST_F(SightMaskTest, SeesWhatTheDiscPictureLetsThroughAtEveryZoom) {
    struct Case {
        int centreX;
        int centreY;
        const char* where;
    };
    const Case cases[] = {
        {200, 180, "inside the view"},
        {10, 5, "cut by the view's left and top"},
        {505, 511, "cut by the view's right and bottom"},
    };
    constexpr int kRoundedZoom = 3;
    for (int zoom = 1; zoom <= 4; ++zoom) {
        for (const Case& c : cases) {
            const Rect disc = DiscAt(c.centreX, c.centreY, zoom);
            const std::vector<uint32_t> stamped = StampPicture({disc});
            ASSERT_EQ(stamped.size(), static_cast<size_t>(SightMask::kSize * SightMask::kSize));
            const auto lit = [&](int x, int y) {
                return x >= 0 && y >= 0 && x < SightMask::kSize && y < SightMask::kSize &&
                       (stamped[static_cast<size_t>(y * SightMask::kSize + x)] & 0x00FFFFFF) != 0;
            };
            SightMask mask(kViewLeft, kViewTop);
            mask.Clear();
            mask.DrawRect(disc, 0.0f, nullptr, kWhite, 0);
            int litPixels = 0;
            int differing = 0;
            int offEdge = 0;
            for (int y = 0; y < SightMask::kSize; ++y) {
                for (int x = 0; x < SightMask::kSize; ++x) {
                    litPixels += lit(x, y) ? 1 : 0;
                    if (lit(x, y) == mask.Seen(kViewLeft + x, kViewTop + y)) {
                        continue;
                    }
                    ++differing;
                    const bool litNeighbour =
                        lit(x - 1, y) || lit(x + 1, y) || lit(x, y - 1) || lit(x, y + 1);
                    const bool darkNeighbour =
                        !lit(x - 1, y) || !lit(x + 1, y) || !lit(x, y - 1) || !lit(x, y + 1);
                    offEdge += litNeighbour && darkNeighbour ? 0 : 1;
                }
            }
            ASSERT_GT(litPixels, 0) << "zoom " << zoom << ", " << c.where;
            if (zoom == kRoundedZoom) {
                EXPECT_LE(differing * 100, litPixels) << c.where;
                EXPECT_EQ(offEdge, 0) << c.where;
            } else {
                EXPECT_EQ(differing, 0) << "zoom " << zoom << ", " << c.where;
            }
        }
    }
}

TEST_F(SightMaskTest, RectanglesCoverEverySeenPixelOnce) {
    SightMask mask(kViewLeft, kViewTop);
    mask.Clear();
    for (const Rect& disc :
         {DiscAt(150, 150, 1), DiscAt(260, 200, 1), DiscAt(500, 40, 2), DiscAt(90, 470, 3)}) {
        mask.DrawRect(disc, 0.0f, nullptr, kWhite, 0);
    }
    std::vector<int> covered(static_cast<size_t>(SightMask::kSize * SightMask::kSize), 0);
    int rectangles = 0;
    mask.ForEachSeenRect([&](const Rect& seen) {
        ++rectangles;
        for (int y = seen.top; y < seen.bottom; ++y) {
            for (int x = seen.left; x < seen.right; ++x) {
                ++covered[static_cast<size_t>((y - kViewTop) * SightMask::kSize + (x - kViewLeft))];
            }
        }
    });
    int wrong = 0;
    for (int y = 0; y < SightMask::kSize; ++y) {
        for (int x = 0; x < SightMask::kSize; ++x) {
            const int expected = mask.Seen(kViewLeft + x, kViewTop + y) ? 1 : 0;
            wrong += covered[static_cast<size_t>(y * SightMask::kSize + x)] != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
    // Rows that repeat the one above grow its rectangles: fewer than one a seen row and run.
    EXPECT_LT(rectangles, 4 * kPicture);
    mask.Clear();
    rectangles = 0;
    mask.ForEachSeenRect([&](const Rect&) { ++rectangles; });
    EXPECT_EQ(rectangles, 0);
}

}  // namespace

}  // namespace skarn::client
