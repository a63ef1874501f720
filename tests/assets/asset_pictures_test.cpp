// Every picture loads through the engine at its size, and every named sprite rectangle lies inside its
// sheet and holds visible pixels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/sheet_layout.h"
#include "engine/graphics/texture.h"
#include "tests/engine/core/offscreen_fixture.h"

using skarn::engine::CTexture;

namespace {

namespace sheet = skarn::sheet;
using sheet::SheetRect;

// A sprite rectangle with the name that a failed check prints.
struct NamedRect {
    std::string name;
    SheetRect rect;
};

// One picture file with the size it must have and the sprites to check on it.
struct SheetCase {
    const char* file;
    int width;
    int height;
    std::vector<NamedRect> rects;
};

// Collects the unit sheet's sprites by calling the layout functions for every team, frame and
// kind, so a raised count in the layout is tested without a change here.
std::vector<NamedRect> UnitRects() {
    namespace unit = sheet::unit;
    std::vector<NamedRect> rects = {{"own searcher", unit::kOwnSearcher},
                                    {"own marker", unit::kOwnMinimapMarker}};
    for (int team = 0; team < sheet::kTeamCount; ++team) {
        const std::string suffix = " " + std::to_string(team);
        rects.push_back({"fleet" + suffix, unit::Fleet(team)});
        rects.push_back({"base" + suffix, unit::Base(team)});
        rects.push_back({"missile" + suffix, unit::HomingMissile(team)});
        rects.push_back({"bomb" + suffix, unit::BombOrSearcher(team)});
        rects.push_back({"marker" + suffix, unit::MinimapMarker(team)});
    }
    for (int frame = 0; frame < unit::kExplosionFrames; ++frame) {
        rects.push_back({"explosion " + std::to_string(frame), unit::Explosion(frame)});
    }
    for (int kind = 0; kind < unit::kDashKinds; ++kind) {
        rects.push_back({"dash " + std::to_string(kind), unit::Dash(kind)});
    }
    return rects;
}

// Appends one entry per animation frame, from 0 to frames - 1, each located by the layout's own
// Frame(). "leave" with two frames would give "leave frame 0" and "leave frame 1".
void AddFrames(std::vector<NamedRect>& rects, const std::string& name, const SheetRect& first, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        rects.push_back({name + " frame " + std::to_string(frame), sheet::ui::Frame(first, frame)});
    }
}

// Every control contributes all its frames, so a state that was not drawn is found even when the
// control's first frame is fine.
std::vector<NamedRect> UiRects() {
    namespace ui = sheet::ui;
    std::vector<NamedRect> rects;
    AddFrames(rects, "leave", ui::kLeaveButton, ui::kButtonFrames);
    for (int i = 0; i < ui::kZoomLevels; ++i) {
        AddFrames(rects, "zoom " + std::to_string(i), ui::ZoomRadio(i), ui::kRadioFrames);
    }
    for (int i = 0; i < ui::kLineCountChoices; ++i) {
        AddFrames(rects, "line count " + std::to_string(i), ui::LineCountRadio(i), ui::kRadioFrames);
    }
    for (int i = 0; i < ui::kNumbers; ++i) {
        // The index starts at 0 but the name at 1, so a failure in Number(0) is reported as
        // "number 1".
        AddFrames(rects, "number " + std::to_string(i + 1), ui::Number(i), ui::kRadioFrames);
    }
    for (int i = 0; i < ui::kCommands; ++i) {
        AddFrames(rects, "command " + std::to_string(i), ui::Command(i), ui::kRadioFrames);
    }
    return rects;
}

std::vector<NamedRect> LogoRects() {
    namespace logo = sheet::logo;
    std::vector<NamedRect> rects = {{"gauge frame", logo::kGaugeFrame}, {"gauge fill", logo::kGaugeFill}};
    for (int i = 0; i < logo::kHeaders; ++i) {
        rects.push_back({"header " + std::to_string(i), logo::Header(i)});
    }
    return rects;
}

// SKARN_BIN_DIR comes from the build and must be a string; the tests therefore do not depend on
// the working directory.
std::string InProgramFolder(const char* file) {
    return std::string(SKARN_BIN_DIR) + "/" + file;
}

// Stops at the first pixel whose alpha, the top byte, is not zero. Right and bottom are exclusive,
// so an empty rectangle holds nothing and gives false.
bool HoldsVisiblePixels(const CTexture& texture, const SheetRect& rect) {
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            if ((texture.GetPixel(x, y) >> 24) != 0) {
                return true;
            }
        }
    }
    return false;
}

class AssetPicturesTest : public skarn::test::OffscreenEngineTest {};

// Loads each sheet once and checks all its rectangles against it. The size and sprite checks are
// EXPECTs, so one bad sprite does not hide the others.
TEST_F(AssetPicturesTest, SheetsLoadAtTheirSizesWithEverySpriteInsideAndVisible) {
    const SheetCase cases[] = {
        {"img/unit.bmp", sheet::unit::kWidth, sheet::unit::kHeight, UnitRects()},
        {"img/ui.bmp", sheet::ui::kWidth, sheet::ui::kHeight, UiRects()},
        {"img/blogo.bmp", sheet::logo::kWidth, sheet::logo::kHeight, LogoRects()},
    };
    for (const SheetCase& c : cases) {
        // The two traces put the file and the sprite name into each failure message, which would
        // otherwise show only the shared check.
        SCOPED_TRACE(c.file);
        CTexture* texture =
            CTexture::CreateFromFile(InProgramFolder(c.file).c_str(), sheet::kColourKey, false);
        // Has to be fatal: the size and pixel checks below mean nothing without a loaded picture.
        ASSERT_TRUE(texture->IsLoaded());
        EXPECT_EQ(texture->GetImageWidth(), c.width);
        EXPECT_EQ(texture->GetImageHeight(), c.height);
        for (const NamedRect& named : c.rects) {
            SCOPED_TRACE(named.name);
            const SheetRect& r = named.rect;
            // Right and bottom may equal the sheet's size because they are exclusive: on a sheet
            // 256 wide, a sprite from 224 to 256 still fits.
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= c.width && r.bottom <= c.height &&
                        r.Width() > 0 && r.Height() > 0);
            EXPECT_TRUE(HoldsVisiblePixels(*texture, r));
        }
        texture->Release();
    }
}

// Checks both sides of the colour key: background pixels must come out with alpha 0 and sprite
// pixels with full alpha. The visibility check of the sheet test would still pass if the key
// removed nothing.
TEST_F(AssetPicturesTest, SpritesAreCutOutByTheKey) {
    CTexture* units =
        CTexture::CreateFromFile(InProgramFolder("img/unit.bmp").c_str(), sheet::kColourKey, false);
    ASSERT_TRUE(units->IsLoaded());
    // Corners of a fleet and the unused lower part of the sheet are transparent.
    EXPECT_EQ(units->GetPixel(0, 0) >> 24, 0u);
    // The last column of the fleet is its width minus 1, as columns count from 0.
    EXPECT_EQ(units->GetPixel(sheet::unit::kFleetWidth - 1, 0) >> 24, 0u);
    EXPECT_EQ(units->GetPixel(200, 220) >> 24, 0u);
    // The centre of a base is solid.
    const SheetRect base = sheet::unit::Base(0);
    // Offsets are taken from the rectangle and not from the sheet, so the check follows the base
    // if the layout moves it. Alpha has to be exactly 0xFF; partly transparent fails.
    EXPECT_EQ(units->GetPixel(base.left + 32, base.top + 32) >> 24, 0xFFu);
    units->Release();
}

// Takes the brightest colour channel in each text area and requires it to stay below 0x30, so a
// single bright pixel is enough to fail.
TEST_F(AssetPicturesTest, TitlePictureHasCalmDarkAreasUnderTheDialogTexts) {
    namespace title = sheet::title;
    CTexture* picture = CTexture::CreateFromFile(InProgramFolder("img/tlogo.bmp").c_str(), 0, false);
    ASSERT_TRUE(picture->IsLoaded());
    EXPECT_EQ(picture->GetImageWidth(), title::kWidth);
    EXPECT_EQ(picture->GetImageHeight(), title::kHeight);
    for (const SheetRect& area : {title::kServerLabel, title::kNameLabel, title::kServerList, title::kNameBox,
                                  title::kConnectButton, title::kCancelButton}) {
        // Packs the corner into one number to identify the area: left 120 and top 45 show as
        // 120045.
        SCOPED_TRACE(area.left * 1000 + area.top);
        // Starts again for every area, so a bright one does not fail those after it.
        int brightest = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                const uint32_t pixel = picture->GetPixel(x, y);
                // Visits the three colour bytes and leaves out alpha at shift 24, which would be
                // 0xFF for an opaque pixel and fail every area. For 0xFF102F20 the largest is
                // 0x2F, which just passes.
                for (int shift : {0, 8, 16}) {
                    brightest = std::max(brightest, static_cast<int>((pixel >> shift) & 0xFF));
                }
            }
        }
        EXPECT_LT(brightest, 0x30);
    }
    picture->Release();
}

}  // namespace
