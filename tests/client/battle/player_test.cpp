/*
 * Checks the battle's table of participants and what it does with their units. Indexes 0 to 19 are
 * players with 60 slots each, for fleets, searchers and missiles in blocks of 20, and index 20
 * holds the four bases. A participant has to enter before its units can be spawned, and leaving
 * removes them again. The tests also cover the view side: labels, hit testing, draw order and
 * screen positions.
 */
#include "client/battle/unit_base.h"
#include "client/battle/unit_fleet.h"
#include "client/battle/unit_missile.h"
#include "client/battle/unit_search.h"
#include "common/text/text_table.h"
#include "tests/client/battle/battle_fixture.h"

namespace skarn::client {

namespace {

class PlayerTest : public BattleFixture {};

TEST_F(PlayerTest, BattleStartMakesTheLocalClassesAndTheBases) {
    StartBattle(0, 1, "Blue", 7);
    EXPECT_EQ(battle().localTeam, 1);
    EXPECT_EQ(battle().me, battle().Participant(7));
    for (int i = 0; i < 20; ++i) {
        // Only the local player gets the Me classes for fleets and missiles, the ones that issue
        // orders and report hits; for searchers the common class is checked for everyone.
        const bool local = i == 7;
        EXPECT_EQ(dynamic_cast<CUnitFleetMe*>(Player(i).Unit(0)) != nullptr, local) << i;
        EXPECT_NE(dynamic_cast<CUnitFleet*>(Player(i).Unit(19)), nullptr) << i;
        EXPECT_NE(dynamic_cast<CUnitSearch*>(Player(i).Unit(20)), nullptr) << i;
        EXPECT_EQ(dynamic_cast<CUnitMissileMe*>(Player(i).Unit(59)) != nullptr, local) << i;
    }
    EXPECT_TRUE(battle().bases->active);
    EXPECT_NE(dynamic_cast<CUnitBase*>(battle().UnitAt(20, 3)), nullptr);
    // The bases fill slots 0 to 3, so slot 4 yields null, as do participants 21 and -1.
    EXPECT_EQ(battle().UnitAt(20, 4), nullptr);
    EXPECT_EQ(battle().Participant(21), nullptr);
    EXPECT_EQ(battle().Participant(-1), nullptr);
    BattleStart bad;
    bad.localIndex = 20;
    // Index 20 belongs to the bases and cannot be the local player. Start refuses it before
    // changing the state, so the running battle keeps index 7.
    EXPECT_FALSE(battle().Start(bad));
    EXPECT_EQ(battle().localIndex, 7);
}

TEST_F(PlayerTest, EnteringAddsTheFleetLabelAndLeavingRemovesIt) {
    Player(3).EnterBattle("Kei", 40, 30, 30, 0, 1);
    // The language is read when a participant enters, so it has to be set before Ann does and has
    // no effect on Kei's label.
    battle().languageEnglish = true;
    Player(4).EnterBattle("Ann", 40, 30, 30, 0, 1);
    ASSERT_EQ(labels.added.size(), 2u);
    EXPECT_EQ(labels.added[0], std::make_pair(3, "Kei" + skarn::text::kFleetSuffix.Cp932()));
    EXPECT_EQ(labels.added[1], std::make_pair(4, std::string("Ann fleet")));
    Place(4, 0, 100, 100);
    Player(4).LeaveBattle();
    EXPECT_EQ(labels.removed, std::vector<int>{4});
    EXPECT_FALSE(Player(4).active);
    EXPECT_FALSE(Player(4).Unit(0)->exists);
}

TEST_F(PlayerTest, TotalShipsCountsExistingFleetsOnly) {
    Enter(5);
    Place(5, 0, 100, 100, 0, 300);
    Place(5, 19, 100, 100, 0, 200);
    Place(5, 20, 100, 100);
    // 300 + 200 from the fleets in slots 0 and 19; the searcher in slot 20 adds nothing.
    EXPECT_EQ(Player(5).TotalShips(), 500);
    Player(5).SetUnitCount(19, 0);
    EXPECT_EQ(Player(5).TotalShips(), 300);
    // Participant 6 has not entered and totals 0.
    EXPECT_EQ(Player(6).TotalShips(), 0);
}

TEST_F(PlayerTest, HitTestRadiiShrinkWithTheZoom) {
    Enter(5);
    struct Case {
        int slot;
        int zoom;
        int reach;  // the farthest cursor offset that still hits
    };
    // The reach is the radius at zoom 1 divided by the zoom: a fleet's 16 / 2 = 8, a searcher's 8
    // / 4 = 2, a missile's 12 / 3 = 4.
    const Case cases[] = {{0, 1, 16}, {0, 2, 8}, {20, 1, 8}, {20, 4, 2}, {40, 1, 12}, {40, 3, 4}};
    for (const Case& c : cases) {
        Player(5).Unit(c.slot)->Despawn();
        // The zoom is set before the unit is placed, and the cursor is then measured from the
        // unit's screen position.
        battle().view.zoom = c.zoom;
        CUnit& unit = Place(5, c.slot, 400, 400);
        unit.visible = true;
        battle().view.cursorX = unit.screenX + c.reach;
        battle().view.cursorY = unit.screenY;
        EXPECT_EQ(Player(5).HitTest(), c.slot) << c.slot << " zoom " << c.zoom;
        // One pixel further misses, so the radius itself still counts as a hit.
        battle().view.cursorX += 1;
        EXPECT_EQ(Player(5).HitTest(), -1) << c.slot << " zoom " << c.zoom;
        unit.Despawn();
    }
    battle().view.zoom = 1;
    battle().bases->SpawnUnit(1, 1000);
    CUnit& base = Place(20, 1, 300, 300);
    battle().view.cursorX = base.screenX;
    // A base is hit up to 64 pixels away at zoom 1.
    battle().view.cursorY = base.screenY + 64;
    EXPECT_EQ(battle().bases->HitTest(), 1);
    CUnit& hidden = Place(5, 0, 300, 300);
    hidden.visible = false;
    EXPECT_EQ(Player(5).HitTest(), -1);
}

TEST_F(PlayerTest, OutOfRangeSlotsAreIgnored) {
    Enter(5);
    EXPECT_EQ(Player(5).SetUnitCount(60, 10), 0);
    EXPECT_EQ(Player(5).SetUnitCount(-1, 10), 0);
    Player(5).SetUnitCourse(60, 1, 2, 3, 4, 5, 6);
    Player(5).SpawnUnit(60, 1);
    battle().bases->SpawnUnit(4, 1);
    EXPECT_EQ(battle().bases->SetUnitCount(4, 0), 0);
    CUnit& fleet = Place(5, 0, 100, 100);
    // Target slot 99 does not exist. The effect still starts, so the beam is active, but no target
    // pointer is kept that could be followed later.
    Player(5).TriggerUnitEffect('l', 0, &Player(0), 99);
    EXPECT_EQ(static_cast<CUnitFleet&>(fleet).shotTarget, nullptr);
    EXPECT_TRUE(static_cast<CUnitFleet&>(fleet).beam.Active());
}

TEST_F(PlayerTest, InactiveParticipantsIgnoreMessages) {
    Player(6).SpawnUnit(0, 100);
    // Without Enter the slot stays empty, and changing its count reports 0.
    EXPECT_FALSE(Player(6).Unit(0)->exists);
    EXPECT_EQ(Player(6).SetUnitCount(0, 5), 0);
}

TEST_F(PlayerTest, FreeSearchersAndWeaponAmmo) {
    Enter(0);
    Place(0, 0, 100, 100);
    Place(0, 20, 100, 100);
    Place(0, 39, 100, 100);
    // Of the 20 searcher slots, 20 and 39 are taken.
    EXPECT_EQ(Me().FreeSearchers(), 18);
    Me().LoadFleet(0, true, 500, 18, 120);
    EXPECT_EQ(Me().WeaponAmmo(0, 0), 0);  // a beam spends EN
    EXPECT_EQ(Me().WeaponAmmo(0, 1), 120);
    // Slot 25 holds a searcher, which carries no weapons, so asking for its ammunition gives 0.
    EXPECT_EQ(Me().WeaponAmmo(25, 1), 0);
}

TEST_F(PlayerTest, DrawOrderPutsSearchersAboveFleetsAndSightDiscsOnTheLocalTeam) {
    Enter(0);
    Enter(5);
    battle().bases->SpawnUnit(0, 100);
    Place(20, 0, 100, 100);
    Place(5, 0, 200, 200);
    Place(0, 20, 300, 300);
    Place(5, 1, 3000, 3000);  // off screen: only its marker would show, and it is not visible
    battle().DrawUnits();
    // The base; the searchers; participant 0's units (its searcher) and participant 5's (the fleet);
    // the searchers again.
    ASSERT_EQ(units.quads.size(), 5u);
    EXPECT_EQ(units.quads[0].source.top, 64);
    // The own searcher is drawn three times, in the first pass, with its participant and in the
    // last pass. That last pass is what leaves it above the fleet, whose picture starts at 48.
    const int lefts[] = {32, 32, 48, 32};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(units.quads[i + 1].source.left, lefts[i]) << i;
    }
    battle().DrawLocalSightCircles();
    EXPECT_EQ(sight.quads.size(), 2u);  // the own searcher and the team's base
}

TEST_F(PlayerTest, BasesMoveOnTheViewWithTheUpdate) {
    battle().bases->SpawnUnit(1, 100);
    Player(20).SetUnitCourse(1, 300, 400, 0, 300, 400, 0);
    // The camera moves after the course was set, so only the update in Frame can bring the screen
    // position up to date: 300 - 100 + 2 = 202, and 400 + 2 = 402.
    battle().view.cameraX = 100;
    Frame();
    EXPECT_EQ(battle().UnitAt(20, 1)->screenX, 202);
    EXPECT_EQ(battle().UnitAt(20, 1)->screenY, 402);
}

}  // namespace

}  // namespace skarn::client
