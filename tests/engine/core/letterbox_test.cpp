/*
 * Checks how an 800 × 600 picture is fitted into a window of another size. The first tests need no
 * window: they feed sizes and points to the functions that compute the picture box, map points
 * between window and picture, and choose a window scale. ScaledPresentTest then opens a 1030 × 700
 * window and reads back what Present put there, bars included. The last test sends Alt+Enter
 * through the message pump and watches the window's full-screen flag.
 */
#include "engine/graphics/letterbox.h"

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "engine/app/platform.h"
#include "engine/app/window_scaling.h"
#include "tests/engine/core/offscreen_fixture.h"
#include "tests/support/sdl_events.h"

namespace skarn::test {
namespace {

using engine::FitPicture;
using engine::PictureBox;

TEST(Letterbox, ThePictureFillsAsMuchAsItsAspectAllowsWithCentredBars) {
    struct Case {
        int width;
        int height;
        PictureBox box;
        bool whole;
    };
    // For 1030 × 700 the height is the limit: 700 × 800 / 600 gives a width of 933, and half of
    // the 97 columns left over, rounded down, gives the left edge 48. In the 1 × 1 window the
    // exact height would be 0.75, yet the box keeps one row.
    const Case cases[] = {
        {800, 600, {0, 0, 800, 600}, true},
        {1600, 1200, {0, 0, 1600, 1200}, true},
        {1920, 1080, {240, 0, 1440, 1080}, false},  // bars left and right
        {1030, 700, {48, 0, 933, 700}, false},
        {800, 1000, {0, 200, 800, 600}, true},  // bars above and below
        {3840, 2160, {480, 0, 2880, 2160}, false},
        {1, 1, {0, 0, 1, 1}, false},
    };
    for (const Case& c : cases) {
        const PictureBox box = FitPicture(800, 600, c.width, c.height);
        EXPECT_EQ(box.left, c.box.left) << c.width << "x" << c.height;
        EXPECT_EQ(box.top, c.box.top) << c.width << "x" << c.height;
        EXPECT_EQ(box.width, c.box.width) << c.width << "x" << c.height;
        EXPECT_EQ(box.height, c.box.height) << c.width << "x" << c.height;
        EXPECT_EQ(engine::IsWholeScale(box, 800, 600), c.whole) << c.width << "x" << c.height;
    }
}

TEST(Letterbox, WindowPointsMapIntoThePictureAndBarsMapNowhere) {
    const PictureBox box = FitPicture(800, 600, 1920, 1080);
    struct Case {
        int x;
        int y;
        bool inside;
        int pictureX;
        int pictureY;
    };
    // The box starts at x 240 and is 1440 wide, a scale of 1.8. Window x 241 gives 1 / 1.8,
    // rounded down to 0, and x 242 gives 2 / 1.8, rounded down to 1. Columns 239 and 1680 are the
    // first ones outside on either side.
    const Case cases[] = {
        {240, 0, true, 0, 0},    {1679, 1079, true, 799, 599}, {960, 540, true, 400, 300},
        {239, 500, false, 0, 0}, {1680, 500, false, 0, 0},     {-5, -5, false, 0, 0},
        {241, 1, true, 0, 0},    {242, 2, true, 1, 1},
    };
    for (const Case& c : cases) {
        const auto point = engine::WindowToPicture(box, 800, 600, c.x, c.y);
        ASSERT_EQ(point.has_value(), c.inside) << c.x << "," << c.y;
        if (point) {
            EXPECT_EQ(point->x, c.pictureX) << c.x << "," << c.y;
            EXPECT_EQ(point->y, c.pictureY) << c.x << "," << c.y;
        }
    }
    // With the last argument true, a point outside is moved to the nearest picture edge instead of
    // being refused: x 10 becomes column 0 and y 2000 becomes row 599.
    const auto held = engine::WindowToPicture(box, 800, 600, 10, 2000, true);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->x, 0);
    EXPECT_EQ(held->y, 599);
    const engine::PicturePoint corner = engine::PictureToWindow(box, 800, 600, 400, 300);
    EXPECT_EQ(corner.x, 960);
    EXPECT_EQ(corner.y, 540);
}

TEST(WindowScale, TheLargestWholeScaleUpToTheSettingThatFitsTheUsableArea) {
    struct Case {
        int requested;
        int usableWidth;
        int usableHeight;
        int scale;
    };
    // A request of 3 in 2560 × 1400 would need 1800 rows, so it drops to 2, which needs 1200. The
    // result never falls below 1 here, whether the request is zero or negative or the usable area
    // is smaller than the picture.
    const Case cases[] = {
        {1, 2560, 1400, 1}, {2, 2560, 1400, 2}, {3, 2560, 1400, 2}, {4, 3840, 2100, 3},
        {2, 1920, 1040, 1}, {2, 1600, 1200, 2}, {0, 640, 480, 1},   {-3, 3840, 2100, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::FittingWindowScale(c.requested, 800, 600, c.usableWidth, c.usableHeight), c.scale)
            << c.requested << " in " << c.usableWidth << "x" << c.usableHeight;
    }
}

// The window holds the scaled picture between black bars; on the offscreen driver the window's
// surface keeps what was last shown, so it can be read back.
class ScaledPresentTest : public OffscreenEngineTest {
protected:
    // The size is set before the base class brings the engine up, so the window is created with
    // bars on both sides.
    static void SetUpTestSuite() {
        CApplication::SetWindowSize(1030, 700);
        OffscreenEngineTest::SetUpTestSuite();
    }
    // Replaces the size and smoothing once the engine is down, so that later suites don't inherit
    // them.
    static void TearDownTestSuite() {
        OffscreenEngineTest::TearDownTestSuite();
        CApplication::SetWindowSize(0, 0);
        CApplication::SetSmoothScaling(-1);
    }
    // Returns a window pixel as 0xRRGGBB. OpenGL counts rows from the bottom, so y 0 at the top is
    // read from row 699. Framebuffer 0 stays bound for reading afterwards.
    static uint32_t WindowPixel(int x, int y) {
        uint8_t rgba[4] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(x, 700 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return (uint32_t{rgba[0]} << 16) | (uint32_t{rgba[1]} << 8) | rgba[2];
    }
};

TEST_F(ScaledPresentTest, APictureRectangleLandsOnItsScaledPlaceInTheWindow) {
    // 800 × 600 shown as 933 × 700 from x 48: 7/6 of a picture pixel per window pixel.
    const SDL_Rect rect = engine::PictureRectInWindow(engine::GetSdlWindow(), 800, 600, {600, 300, 1, 18});
    // Integer division drops the fraction: 600 * 933 / 800 is 699, so x is 747. The height 18
    // grows by 7/6 to 21.
    EXPECT_EQ(rect.x, 48 + 600 * 933 / 800);
    EXPECT_EQ(rect.y, 300 * 700 / 600);
    EXPECT_EQ(rect.w, 1);
    EXPECT_EQ(rect.h, 21);
}

TEST_F(ScaledPresentTest, BarsAreBlackAndThePictureIsScaledIntoTheBox) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(engine::GetSdlWindow(), &width, &height);
    ASSERT_EQ(width, 1030);
    ASSERT_EQ(height, 700);
    for (const int smooth : {0, 1}) {
        CApplication::SetSmoothScaling(smooth);
        ASSERT_TRUE(CGraphics::BeginScene());
        CGraphics::ClearTarget(0xFFFFFFFF);
        CGraphics::EndScene();
        CGraphics::Present();
        EXPECT_EQ(WindowPixel(10, 350), 0x000000u) << "left bar";
        EXPECT_EQ(WindowPixel(1020, 350), 0x000000u) << "right bar";
        // The picture covers columns 48 to 980. Both edge columns must be pure white with
        // smoothing too, so no black from the bars may blend into them.
        EXPECT_EQ(WindowPixel(48, 0), 0xFFFFFFu) << "the picture's first column";
        EXPECT_EQ(WindowPixel(980, 699), 0xFFFFFFu) << "the picture's last column";
        EXPECT_EQ(WindowPixel(515, 350), 0xFFFFFFu);
    }
}

}  // namespace
}  // namespace skarn::test

namespace skarn::test {
namespace {

using FullscreenToggleTest = OffscreenEngineTest;

TEST_F(FullscreenToggleTest, AltEnterSwitchesDesktopFullScreenBothWaysAndIsNoKeyForTheGame) {
    CGraphics::EndScene();
    int keysSeen = 0;
    const engine::CallbackHandle handler =
        engine::AddMessageHandler(engine::WindowMessage::kSystemKeyDown, [&](uintptr_t, intptr_t) {
            ++keysSeen;
            return false;
        });
    SDL_Window* window = engine::GetSdlWindow();
    for (const bool fullscreen : {true, false}) {
        SDL_Event event = KeyEvent(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, true);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        engine::PumpMessages();
        // SDL_WINDOW_FULLSCREEN_DESKTOP has more than one bit set, so the masked flags are
        // compared with the whole value.
        EXPECT_EQ(
            (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP,
            fullscreen);
    }
    EXPECT_EQ(keysSeen, 0);
    // The handler refers to the local keysSeen, so it must not outlive this test.
    engine::RemoveMessageHandler(handler);
    SDL_SetWindowSize(window, kScreenWidth, kScreenHeight);
}

}  // namespace
}  // namespace skarn::test
