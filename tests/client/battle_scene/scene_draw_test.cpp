#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "client/battle/battle_state.h"
#include "client/battle/player.h"
#include "client/ui/dlg_chat2.h"
#include "common/text/text_table.h"
#include "common/time/millisecond_clock.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "tests/client/battle_scene/battle_scene_fixture.h"

namespace skarn::test {
using client::Battle;
namespace battle = client::battle;
namespace {

constexpr uint32_t kRgb = 0x00FFFFFF;

std::set<uint32_t> ColoursIn(const Rect& area) {
    std::set<uint32_t> colours;
    for (uint32_t pixel : CGraphics::ReadPixels(area)) {
        colours.insert(pixel & kRgb);
    }
    return colours;
}

// Pixels of the area whose colour is near none of the given colours (filtering may shade a grid line).
int Foreign(const Rect& area, const std::set<uint32_t>& known) {
    constexpr int kTolerance = 12;
    const auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
                kTolerance) {
                return false;
            }
        }
        return true;
    };
    int count = 0;
    for (uint32_t pixel : CGraphics::ReadPixels(area)) {
        bool found = false;
        for (uint32_t colour : known) {
            found = found || near(pixel & kRgb, colour);
        }
        count += found ? 0 : 1;
    }
    return count;
}

class BattleSceneDraw : public BattleSceneTest {
protected:
    // The local player's fleet at (1000, 1000), so the view's corner is at (744, 744); an enemy
    // within its sight at (1000, 1100) and one outside every disc at (1200, 1100).
    void Populate(int localIndex, const std::vector<std::string>& teams) {
        StartScene(localIndex, teams);
        Enter(localIndex, "Me");
        Spawn(localIndex, 0, 1000, 1000, 1000);
        Enter(5, "Near");
        Spawn(5, 0, 400, 1000, 1100);
        Enter(6, "Far");
        Spawn(6, 0, 400, 1200, 1100);
        Battle().view.cameraX = 744;
        Battle().view.cameraY = 744;
        // Frames until the sighting worker has found the near enemy (at once without fog).
        for (int frame = 0; frame < 60 && Battle().sightOn && !Visible(5, 0); ++frame) {
            RunFrame();
            SleepMilliseconds(4);
        }
        RunFrame();
    }

    // The enemy outside the discs: its picture in the view and its minimap marker.
    static constexpr Rect kFarInView = {458 - 20, 358 - 16, 458 + 20, 358 + 16};
    static constexpr Rect kFarOnMinimap = {695, 345, 703, 352};
    static constexpr Rect kEmptyView = {300, 420, 420, 500};
};

TEST_F(BattleSceneDraw, FogHidesAnEnemyOutsideEveryDiscAndItsMarker) {
    Populate(0, {"Blue", "Red"});
    ASSERT_TRUE(Battle().sightOn);
    EXPECT_TRUE(Visible(5, 0));
    EXPECT_FALSE(Visible(6, 0));
    // The far enemy's place shows only the darkened field that an empty part of the view shows.
    const std::set<uint32_t> darkField = ColoursIn(kEmptyView);
    EXPECT_EQ(Foreign(kFarInView, darkField), 0);
    EXPECT_EQ(Foreign(kFarOnMinimap, {0x000000, 0xFFFFFF}), 0) << "no marker";
    // The near enemy is drawn in the disc, on the undarkened field.
    EXPECT_GT(Foreign({258 - 20, 358 - 16, 258 + 20, 358 + 16}, darkField), 100);
    Screenshot("fog");
}

TEST_F(BattleSceneDraw, TheBattleScreenInEnglish) {
    text::SetLanguage(text::Language::kEnglish);
    Populate(0, {"Blue", "Red"});
    for (int frame = 0; frame < 4; ++frame) {
        RunFrame();
    }
    Screenshot("english");
    text::SetLanguage(text::Language::kJapanese);
}

TEST_F(BattleSceneDraw, AnObserverSeesEveryFleet) {
    Populate(10, {"Blue", "Red", "*watch"});
    ASSERT_FALSE(Battle().sightOn);
    const std::set<uint32_t> field = ColoursIn(kEmptyView);
    EXPECT_GT(Foreign(kFarInView, field), 100);
    EXPECT_GT(Foreign(kFarOnMinimap, {0x000000, 0xFFFFFF}), 0) << "the marker shows";
    Screenshot("observer");
}

TEST_F(BattleSceneDraw, FramesHudAndChatAtZoomOneAndFour) {
    StartScene(0, {"Blue", "Red", "Green"});
    Enter(0, "Me");
    Spawn(0, 0, 1000, 400, 400);
    Spawn(0, 1, 300, 330, 430);
    Enter(1, "Wingman");
    Spawn(1, 0, 800, 470, 350);
    Enter(5, "Rival");
    Spawn(5, 0, 600, 450, 470);
    Spawn(5, 1, 200, 380, 480);
    Enter(10, "Third");
    Spawn(10, 0, 300, 300, 380);
    Spawn(battle::kBasesOwner, 0, 5000, 200, 250);
    for (int frame = 0; frame < 60 && !Visible(5, 1); ++frame) {
        RunFrame();
        SleepMilliseconds(4);
    }
    // A beam at the rival, a supply and an ECM pulse, and the rival's small fleet destroyed.
    Deliver(protocol::Effect{protocol::effect::kBeam, 0, 0, 5, 0});
    Deliver(protocol::Effect{protocol::effect::kSupply, 0, 1, 0, 1});
    Deliver(protocol::Effect{protocol::effect::kEcm, 1, 0, 1, 0});
    Deliver(protocol::UnitCount{5, 1, 0});
    protocol::ChatLine line;
    line.sender = 5;
    line.kind = 4;
    line.name = "Rival";
    line.text = "good luck, all of you; this line is long enough to wrap onto a second line";
    Deliver(line);
    line.sender = 1;
    line.kind = 0;
    line.name = "Wingman";
    line.text = "follow me";
    Deliver(line);
    for (int frame = 0; frame < 8; ++frame) {
        RunFrame();
    }
    // The double frames in their grey, the minimap's view box in white.
    EXPECT_EQ(RgbAt(0, 300), 0xC0C0C0u);
    EXPECT_EQ(RgbAt(1, 300), 0xC0C0C0u);
    EXPECT_EQ(RgbAt(518, 60), 0xC0C0C0u);
    EXPECT_EQ(RgbAt(636, 450), 0xC0C0C0u);
    EXPECT_EQ(RgbAt(300, 599), 0xC0C0C0u);
    EXPECT_EQ(RgbAt(638 + 7, 294 + 7), 0xFFFFFFu) << "view box corner: camera (144, 144) / 20";
    // HUD text in the top box, the chat log's lines over the view.
    EXPECT_GT(Foreign({544, 38, 700, 52}, {0x000000}), 20) << "SHIP line";
    EXPECT_GT(Foreign({536, 144, 700, 158}, {0x000000}), 20) << "first team line";
    Screenshot("hud_zoom1");

    // Three wheel notches away from the user: zoom 4, with the grid redrawn for it.
    for (int notch = 0; notch < 3; ++notch) {
        Wheel(1);
        RunFrame();
    }
    EXPECT_EQ(Battle().view.zoom, 4);
    EXPECT_EQ(scene->FieldTexture().GetPixel(16, 5) & kRgb, 0x60C8C8u) << "a line every 16 pixels";
    EXPECT_EQ(scene->FieldTexture().GetPixel(8, 5) & kRgb, 0x282840u);
    EXPECT_EQ(scene->CameraX(), 0) << "clamped at the field's edge";
    EXPECT_EQ(RgbAt(638 + 4 * 25 + 2, 340), 0xFFFFFFu) << "a view box of 4 x 25 + 2";
    Screenshot("hud_zoom4");
}

}  // namespace
}  // namespace skarn::test
