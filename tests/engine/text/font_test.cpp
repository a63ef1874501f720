/*
 * Draws text with CFont into textures and the back buffer, then checks the pixels and the returned
 * pen advance. Target() makes a texture, points the font at it and keeps it for release in
 * TearDown, so a test picks its target before it draws. Ink() counts the marked pixels of a
 * rectangle, which shows where glyphs landed and where nothing may have been written. Other tests
 * cover clipping, unusable targets and fonts, and the order of back-buffer text among sprites.
 */
#include "engine/font/font.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/texture.h"
#include "tests/engine/core/offscreen_fixture.h"

namespace skarn::engine {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
// Half-width characters advance 8 pixels and full-width ones 16, which the positions below are
// built on.
constexpr int kHeight = 16;

class FontTest : public skarn::test::OffscreenEngineTest {
protected:
    void SetUp() override {
        OffscreenEngineTest::SetUp();
        font_ = CFont::Create("MS Gothic", kHeight, false, false);
        // A fatal failure here skips the test body, but TearDown still runs and releases the font.
        ASSERT_TRUE(font_->IsLoaded());
    }
    void TearDown() override {
        // The font goes before the textures, so it is not left pointing at a target this fixture
        // has already released.
        font_->Release();
        for (CTexture* texture : textures_) {
            texture->Release();
        }
        CGraphics::EndScene();
    }

    // A colour-keyed texture cleared to transparent, as the label atlases make them.
    CTexture* Target(int width, int height, bool alpha = false) {
        CTexture* texture = CTexture::Create(width, height, alpha);
        texture->Fill(kOpaqueBlack);
        // The fixture keeps the reference, so tests use the returned pointer without releasing it.
        textures_.push_back(texture);
        // A second call redirects the font, while the earlier texture stays readable for
        // comparison.
        font_->SetTarget(CFont::kTexture, texture);
        return texture;
    }

    // Inked pixels (any alpha) of the texture inside the rectangle.
    static int Ink(const CTexture& texture, const Rect& area) {
        // Right and bottom edges are excluded, so neighbouring rectangles do not count a pixel
        // twice.
        int ink = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                ink += (texture.GetPixel(x, y) >> 24) != 0 ? 1 : 0;
            }
        }
        return ink;
    }

    CFont* font_ = nullptr;
    std::vector<CTexture*> textures_;
};

// Three full-width glyphs and one half-width give 3 * 16 + 8 = 56, so columns from 56 on must stay
// empty. The literal is split before A because A is a hex digit and would join the escape before
// it.
TEST_F(FontTest, JapaneseTextPutsInkWhereItsGlyphsAre) {
    CTexture* texture = Target(128, 32);
    // "日本語" then a half-width "A".
    EXPECT_EQ(font_->DrawText(0, 0, 0xFF00FF00, "%s",
                              "\x93\xFA\x96\x7B\x8C\xEA"
                              "A"),
              3 * kHeight + kHeight / 2);
    for (int glyph = 0; glyph < 3; ++glyph) {
        EXPECT_GT(Ink(*texture, Rect{glyph * kHeight, 0, (glyph + 1) * kHeight, kHeight}), 20) << glyph;
    }
    EXPECT_GT(Ink(*texture, Rect{48, 0, 56, kHeight}), 5);
    EXPECT_EQ(Ink(*texture, Rect{56, 0, 128, 32}), 0);
    EXPECT_EQ(Ink(*texture, Rect{0, kHeight, 128, 32}), 0);
    // One-bit glyphs: opaque colour or untouched.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < 56; ++x) {
            const uint32_t pixel = texture->GetPixel(x, y);
            EXPECT_TRUE(pixel >> 24 == 0 || pixel == 0xFF00FF00) << x << "," << y;
        }
    }
}

TEST_F(FontTest, TabAdvancesFourHeightsAndNewlineReturnsOneHeightLower) {
    CTexture* texture = Target(256, 64);
    // The tab adds 64 to the pen instead of moving to a multiple of 64: A ends at 8, so B starts
    // at 72.
    EXPECT_EQ(font_->DrawText(0, 0, kWhite, "A\tB"), 8 + 4 * kHeight + 8);
    EXPECT_GT(Ink(*texture, Rect{72, 0, 80, kHeight}), 5);
    EXPECT_EQ(Ink(*texture, Rect{8, 0, 72, 64}), 0);

    texture = Target(256, 64);
    // The result covers the last line alone and is measured from the starting x, so AA adds
    // nothing to it. B must land at x 20, which the empty strip to its left confirms.
    EXPECT_EQ(font_->DrawText(20, 0, kWhite, "AA\nB"), 8);
    EXPECT_GT(Ink(*texture, Rect{20, kHeight, 28, 2 * kHeight}), 5);
    EXPECT_EQ(Ink(*texture, Rect{28, kHeight, 256, 64}), 0);
    EXPECT_EQ(Ink(*texture, Rect{0, kHeight, 20, 64}), 0);
}

TEST_F(FontTest, SpacesAndBackspaceMoveThePen) {
    Target(64, 16);
    struct Case {
        const char* text;
        int advance;
    };
    // Two half-width letters bring the pen to 16 and the backspace returns it to 0, so it takes
    // back a full height, twice the width of one A.
    for (const Case& c : {Case{" ", kHeight / 2}, Case{"\x81\x40", kHeight}, Case{"AA\b", 0}, Case{"", 0}}) {
        EXPECT_EQ(font_->DrawText(0, 0, kWhite, "%s", c.text), c.advance) << c.text;
    }
}

TEST_F(FontTest, PercentSignsInAnArgumentAreDrawnAsTyped) {
    CTexture* typed = Target(128, 16);
    // Five half-width characters of 8 pixels give 40. If the argument were formatted again, both
    // the length and the pixels would differ from the plain call below.
    EXPECT_EQ(font_->DrawText(0, 0, kWhite, "%s", "5%d%%"), 5 * kHeight / 2);
    CTexture* plain = Target(128, 16);
    EXPECT_EQ(font_->DrawPlainText(0, 0, kWhite, "5%d%%"), 5 * kHeight / 2);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 128; ++x) {
            ASSERT_EQ(typed->GetPixel(x, y), plain->GetPixel(x, y)) << x << "," << y;
        }
    }
}

// The device rounds 20 x 12 up to 32 x 16: the pixels beyond the image must stay untouched.
TEST_F(FontTest, TextPartlyOutsideTheTargetNeverWritesOutsideIt) {
    // Must come before Target(), since it affects the size of textures as they are created.
    CGraphics::SetPowerOfTwoTextures(true);
    CTexture* texture = Target(20, 12);
    ASSERT_EQ(texture->GetWidth(), 32);
    ASSERT_EQ(texture->GetHeight(), 16);
    // Two full-width cells measure 32 x 16, larger than the image, so each position cuts the text
    // on at least two sides. Between them they cross all four edges: the first reaches past the
    // left, top and right, the second past the right and bottom.
    const std::pair<int, int> positions[] = {{-6, -7}, {12, 4}, {-10, 5}, {14, -9}};
    for (const auto& [x, y] : positions) {
        font_->DrawText(x, y, kWhite, "%s", "\x81\xA1\x81\xA1");  // two full-width squares
        font_->DrawCharSmooth(x, y, kWhite, 0x81A1);
    }
    EXPECT_GT(Ink(*texture, Rect{0, 0, 20, 12}), 50);
    int pitch = 0;
    const uint32_t* pixels = texture->Lock(&pitch);
    ASSERT_NE(pixels, nullptr);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (x >= 20 || y >= 12) {
                // The pitch is in bytes and a pixel takes four, hence the division. Locking gives
                // access to the columns from 20 and the rows from 12 that lie outside the image.
                EXPECT_EQ(pixels[y * (pitch / 4) + x] >> 24, 0u) << x << "," << y;
            }
        }
    }
    texture->Unlock();
}

TEST_F(FontTest, DrawCharSmoothUsesGreyLevelsOnlyOnGradedTargets) {
    // The alpha flag of the texture is what makes the font graded, and the same call is repeated
    // on a keyed texture below.
    CTexture* graded = Target(32, 32, true);
    EXPECT_TRUE(font_->IsGraded());
    EXPECT_TRUE(font_->DrawCharSmooth(1, 1, kWhite, 0x82A0));
    bool partial = false;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const uint32_t alpha = graded->GetPixel(x, y) >> 24;
            partial = partial || (alpha > 0 && alpha < 0xFF);
        }
    }
    EXPECT_TRUE(partial);

    CTexture* keyed = Target(32, 32, false);
    EXPECT_FALSE(font_->IsGraded());
    EXPECT_TRUE(font_->DrawCharSmooth(1, 1, kWhite, 0x82A0));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const uint32_t alpha = keyed->GetPixel(x, y) >> 24;
            EXPECT_TRUE(alpha == 0 || alpha == 0xFF) << x << "," << y;
        }
    }
    // An empty texture would pass the loop above, so some ink is required as well.
    EXPECT_GT(Ink(*keyed, Rect{0, 0, 32, 32}), 20);
}

TEST_F(FontTest, ClipRectangleKeepsTheTextInside) {
    CTexture* texture = Target(64, 32);
    const Rect cell{0, 16, 20, 32};
    font_->SetClipRect(&cell);
    // Clipping cuts pixels but not the pen: six letters still advance 48 although the clip ends at
    // 20.
    EXPECT_EQ(font_->DrawText(0, 16, kWhite, "%s", "AAAAAA"), 48);
    font_->SetClipRect(nullptr);
    EXPECT_GT(Ink(*texture, Rect{0, 16, 20, 32}), 10);
    EXPECT_EQ(Ink(*texture, Rect{20, 0, 64, 32}), 0);
    EXPECT_EQ(Ink(*texture, Rect{0, 0, 64, 16}), 0);
}

TEST_F(FontTest, UnlockableTargetsDrawNothing) {
    // The depth buffer cannot be locked for drawing, so the advance is 0 instead of the 8 that A
    // would give.
    font_->SetTarget(CFont::kSurface, depthBuffer_);
    EXPECT_EQ(font_->DrawText(0, 0, kWhite, "A"), 0);
    // A height of 0 still yields an object, which reports itself as not loaded and has to be
    // released.
    CFont* missing = CFont::Create("MS Gothic", 0, false, false);
    EXPECT_FALSE(missing->IsLoaded());
    EXPECT_EQ(missing->DrawText(0, 0, kWhite, "A"), 0);
    missing->Release();
}

// Back-buffer text covers what was drawn before it and is covered by what is drawn after it.
TEST_F(FontTest, BackBufferTextIsDrawnInFrameOrder) {
    CTexture* red = CTexture::Create(4, 4, true);
    CTexture* blue = CTexture::Create(4, 4, true);
    // Handing both to the fixture gets them released even when an ASSERT below ends the test
    // early.
    textures_.push_back(red);
    textures_.push_back(blue);
    red->Fill(0xFFFF0000);
    red->Update();
    blue->Fill(0xFF0000FF);
    blue->Update();
    const Rect source{0, 0, 4, 4};
    font_->SetTarget(CFont::kBackBuffer, nullptr);
    red->Draw(Rect{0, 0, 100, 40}, 0.0f, source, kWhite, 0);
    EXPECT_EQ(font_->DrawText(0, 0, kWhite, "%s", "\x81\xA1\x81\xA1"), 2 * kHeight);
    // Starts at x 16, so it hides the second square and leaves the first one over red.
    blue->Draw(Rect{kHeight, 0, 100, 40}, 0.0f, source, kWhite, 0);
    // Texel for texel: every pixel is the text's colour or what lay beneath, nothing in between.
    int white = 0;
    for (const uint32_t pixel : CGraphics::ReadPixels(Rect{0, 0, kHeight, kHeight})) {
        white += (pixel & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
        ASSERT_TRUE((pixel & 0xFFFFFF) == 0xFFFFFF || (pixel & 0xFFFFFF) == 0xFF0000) << std::hex << pixel;
    }
    EXPECT_GT(white, 50);
    // The glyph leaves this bottom row of its cell blank, so the red beneath must show through.
    EXPECT_EQ(RgbAt(1, 15), 0xFF0000u);
    for (const uint32_t pixel : CGraphics::ReadPixels(Rect{kHeight, 0, 100, 40})) {
        ASSERT_EQ(pixel & 0xFFFFFF, 0x0000FFu);
    }
    // Text over the screen's corner is cut at the edges.
    EXPECT_EQ(font_->DrawText(792, 592, kWhite, "%s", "\x81\xA1\x81\xA1"), 2 * kHeight);
    // The text starts 8 pixels inside the corner, so this last screen pixel is pixel (7, 7) of the
    // first square. The advance is still the full 32.
    EXPECT_EQ(RgbAt(799, 599), 0xFFFFFFu);
    // The layer is cleared after each call: a later call does not repeat the earlier text.
    font_->DrawText(200, 200, kWhite, "%s", "A");
    red->Draw(Rect{0, 0, kHeight, kHeight}, 0.0f, source, kWhite, 0);
    font_->DrawText(300, 300, kWhite, "%s", "A");
    // The square drawn at the origin earlier covered this point. Had it stayed in the layer, the
    // call at 300 would have put it back over the red.
    EXPECT_EQ(RgbAt(8, 8), 0xFF0000u);
}

}  // namespace

}  // namespace skarn::engine
