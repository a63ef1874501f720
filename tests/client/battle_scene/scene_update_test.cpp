/*
 * Exercises what mouse input does to the battle scene, driven frame by frame through the shared
 * fixture. Populate stages a battle with the local player's fleet 0 at (300, 300), LeftClick feeds
 * the cursor and the button to the scene, and the tests then read the weapon's target, the courses
 * sent through net, or the camera. Field points follow from the view: its corner is the fleet's
 * place less 256, and the view starts 2 pixels into the screen, so a click at 208 means field
 * point 208 - 2 + 44 = 250.
 */
#include <gtest/gtest.h>

#include "client/battle/battle_state.h"
#include "client/battle/player.h"
#include "client/battle/unit_fleet.h"
#include "client/battle/weapon.h"
#include "client/ui/dlg_command.h"
#include "common/time/millisecond_clock.h"
#include "tests/client/battle_scene/battle_scene_fixture.h"

namespace skarn::test {
using client::Battle;
using client::BattleLock;
using client::CWeapon;
namespace battle = client::battle;
namespace {

class BattleSceneUpdate : public BattleSceneTest {
protected:
    // The local player at index 0 with fleet 0 at (300, 300); everybody else at (x, y), which for
    // enemies must lie within the fleet's sight so that they show.
    void Populate(int weapon1, const std::vector<int>& others, int x, int y) {
        StartScene(0, {"Blue", "Red", "Green"}, weapon1, 2);
        Enter(0, "Me", weapon1, 2);
        Spawn(0, 0, 1000, 300, 300);
        for (int index : others) {
            Enter(index, "P" + std::to_string(index));
            Spawn(index, 0, 500, x, y);
        }
        // Drops what the staging itself sent, so that a test counts only the orders its own clicks
        // cause.
        net.Clear();
    }
    // Runs a frame after each step, so the scene sees the cursor arrive, the press and the release
    // in separate frames. The tap test below covers a press and release that share one gap between
    // frames.
    void LeftClick(int x, int y) {
        MoveMouse(x, y);
        RunFrame();
        Button(true, x, y);
        RunFrame();
        Button(false, x, y);
        RunFrame();
    }
    // Slot 0 of the local player's fleet 0. Nothing is checked on the way, so Populate must have
    // run first.
    const CWeapon& Weapon1() { return *Battle().me->Fleet(0)->Weapon(0); }
};

TEST_F(BattleSceneUpdate, ClickTargetsInParticipantOrderWithTheLocalTeamRules) {
    struct Case {
        const char* what;
        int weapon;
        std::vector<int> others;
        int targetParticipant;  // -1: no target
    };
    const Case cases[] = {
        {"a beam skips the team-mate and takes the enemy", 0, {1, 5}, 5},
        {"the first enemy found ends the search", 0, {5, 10}, 5},
        {"a supply takes the team-mate and no enemy", 5, {1, 5}, 1},
        {"a supply takes only the first team-mate", 5, {1, 2}, 1},
    };
    for (const Case& c : cases) {
        // The wait looks at the second entry of others, so a new case has to list at least two
        // participants.
        Populate(c.weapon, c.others, 250, 250);
        // Let the sighting worker find the enemies; it writes the flag under the battle lock.
        const auto spotted = [&] {
            BattleLock guard(Battle().lock);
            return Battle().players[c.others[1]]->units[0]->visible;
        };
        // Visibility is written by another thread, so the wait is bounded: at most 30 frames with
        // a pause of 4 ms after each, then the click goes ahead regardless.
        for (int frame = 0; frame < 30 && !spotted(); ++frame) {
            RunFrame();
            SleepMilliseconds(4);
        }
        // The view follows fleet 0: its corner is at (44, 44).
        LeftClick(208, 208);
        EXPECT_EQ(Weapon1().targetA, c.targetParticipant) << c.what;
        EXPECT_EQ(Weapon1().targetB, c.targetParticipant < 0 ? -1 : 0) << c.what;
    }
}

TEST_F(BattleSceneUpdate, TheSelectedFleetAndTheOwnBaseAreNoTargets) {
    // Without other participants the last two arguments go unused.
    Populate(5, {}, 0, 0);
    Spawn(0, 1, 300, 400, 300);
    LeftClick(258, 258);
    EXPECT_FALSE(Weapon1().HasTarget()) << "the selected fleet is no target of its own supply";
    LeftClick(358, 258);
    // The supply may already have been requested by the time the frames of the click are over, so
    // a held target or a sent request both count as success.
    EXPECT_TRUE(Weapon1().HasTarget() ||
                !net.All<protocol::SupplyRequest>(protocol::SupplyRequest::kOpcode).empty())
        << "another own fleet is";

    // A beam would take any base; the local team's own is skipped.
    Populate(0, {}, 0, 0);
    // Base 0 belongs to the local team and base 1 does not. The clicks at (58, 58) and (358, 58)
    // land on them: 58 - 2 + 44 = 100 and 358 - 2 + 44 = 400.
    Spawn(battle::kBasesOwner, 0, 5000, 100, 100);
    Spawn(battle::kBasesOwner, 1, 5000, 400, 100);
    LeftClick(258, 258);
    EXPECT_FALSE(Weapon1().HasTarget()) << "the selected fleet itself";
    LeftClick(58, 58);
    EXPECT_FALSE(Weapon1().HasTarget()) << "the own base";
    LeftClick(358, 58);
    EXPECT_EQ(Weapon1().targetA, battle::kBasesOwner);
    EXPECT_EQ(Weapon1().targetB, 1);
}

TEST_F(BattleSceneUpdate, AClickInTheViewCommandsThatFieldPointAndTheMinimapOnlyScrolls) {
    Populate(0, {}, 0, 0);
    scene->CommandDialog().selectedCommand = 4;
    LeftClick(102, 52);
    auto courses = net.Courses();
    ASSERT_EQ(courses.size(), 1u);
    // The view follows the fleet at (300, 300): its corner is at (44, 44).
    EXPECT_EQ(courses[0].destinationX, 144);
    EXPECT_EQ(courses[0].destinationY, 94);
    EXPECT_EQ(courses[0].speedFactor, 1);

    // The course just checked must go, or the later check that the minimap sends none would find
    // it.
    net.Clear();
    EXPECT_TRUE(scene->Following());
    // Press on the minimap, drag, release: the view's corner follows the cursor, no order goes out.
    MoveMouse(700, 400);
    RunFrame();
    Button(true, 700, 400);
    RunFrame();
    MoveMouse(710, 420);
    RunFrame();
    // One minimap pixel stands for 20 field units: (710 - 12 - 638) * 20 = 1200 across and (420 -
    // 12 - 294) * 20 = 2280 down.
    EXPECT_EQ(scene->CameraX(), (710 - 12 - 638) * 20);
    EXPECT_EQ(scene->CameraY(), (420 - 12 - 294) * 20);
    Button(false, 710, 420);
    RunFrame();
    MoveMouse(720, 430);
    RunFrame();
    EXPECT_EQ(scene->CameraX(), (710 - 12 - 638) * 20) << "the drag ended with the release";
    EXPECT_TRUE(net.Courses().empty());
    EXPECT_FALSE(scene->Following());

    // A right click on the view follows the selected fleet again.
    RightButton(true, 100, 100);
    RunFrame();
    RightButton(false, 100, 100);
    RunFrame();
    EXPECT_TRUE(scene->Following());
    EXPECT_EQ(scene->CameraX(), 44);
    EXPECT_EQ(scene->CameraY(), 44);
}

TEST_F(BattleSceneUpdate, ATapBetweenTwoFramesCommandsThatFieldPoint) {
    Populate(0, {}, 0, 0);
    scene->CommandDialog().selectedCommand = 4;
    MoveMouse(102, 52);
    RunFrame();
    // Press and release both arrive before the next frame, so a scene that only compared the
    // button's state from frame to frame would miss the click. Exactly one course must still go
    // out.
    Button(true, 102, 52);
    Button(false, 102, 52);
    RunFrame();
    RunFrame();
    const auto courses = net.Courses();
    ASSERT_EQ(courses.size(), 1u);
    EXPECT_EQ(courses[0].destinationX, 144);
    EXPECT_EQ(courses[0].destinationY, 94);
}

// The corner is the fleet's place less 256 * zoom, kept between 0 and the field's size less 512 *
// zoom. At x = 1600 and zoom 2 that is 1600 - 512 = 1088; at x = 3199 and zoom 1 the 2943 is cut
// to 3200 - 512 = 2688.
TEST_F(BattleSceneUpdate, TheCameraStaysOnTheField) {
    struct Case {
        int x;
        int y;
        int zoom;
        int cameraX;
        int cameraY;
    };
    const Case cases[] = {
        {100, 100, 1, 0, 0},         {1600, 3000, 1, 1344, 2744}, {1600, 3000, 2, 1088, 2488},
        {3199, 6079, 1, 2688, 5568}, {3199, 6079, 4, 1152, 4032},
    };
    for (const Case& c : cases) {
        Populate(0, {}, 0, 0);
        protocol::Course course;
        course.owner = 0;
        course.unit = 0;
        // Place and destination are the same point, so the fleet has nowhere to sail and the
        // expected corner stays exact.
        course.x = course.destinationX = static_cast<uint16_t>(c.x);
        course.y = course.destinationY = static_cast<uint16_t>(c.y);
        Deliver(course);
        Battle().view.zoom = c.zoom;
        RunFrame();
        EXPECT_EQ(scene->CameraX(), c.cameraX) << c.x << " zoom " << c.zoom;
        EXPECT_EQ(scene->CameraY(), c.cameraY) << c.y << " zoom " << c.zoom;
    }
}

}  // namespace
}  // namespace skarn::test
