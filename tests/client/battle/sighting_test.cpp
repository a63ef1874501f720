/*
 * Checks which enemy fleets the local team can see. A pass has two steps: the first marks fleets
 * near a unit or base of the local team as spotted, and the second copies that mark to visible and
 * clears it for the next pass. Drawing reads visible, so it does not meet a half-finished pass. A
 * worker can run the passes in the background, sharing the battle's lock with whoever reads the
 * result.
 */
#include "client/battle/sighting.h"
#include "client/battle/unit.h"
#include "common/time/millisecond_clock.h"
#include "tests/client/battle/battle_fixture.h"

namespace skarn::client {

namespace {

class SightingTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        Enter(0);
        Enter(2);
        Enter(5);
        Enter(15);
    }
    // The order matters: committing first would publish the marks of the pass before.
    void Pass() {
        SpotEnemyFleets(battle());
        CommitEnemySighting(battle());
    }
};

TEST_F(SightingTest, EnemyFleetsWithin132OfAnyLocalTeamUnitAreSpotted) {
    Place(0, 0, 1000, 1000);   // own fleet
    Place(2, 30, 2000, 2000);  // a team-mate's searcher
    struct Case {
        int participant;
        int slot;
        int x;
        int y;
        bool visible;
    };
    const Case cases[] = {
        {5, 0, 1132, 1000, true},    // exactly 132 away
        {5, 1, 1000, 1133, false},   // just outside
        {15, 2, 1093, 1094, false},  // 93^2 + 94^2 = 17485, outside
        {15, 3, 2100, 2050, true},   // seen by the searcher
        {5, 4, 3000, 3000, false},
    };
    for (const Case& c : cases) {
        Place(c.participant, c.slot, c.x, c.y);
    }
    Pass();
    for (const Case& c : cases) {
        const CUnit& fleet = *Player(c.participant).Unit(c.slot);
        EXPECT_EQ(fleet.visible, c.visible) << c.participant << " " << c.slot;
        EXPECT_FALSE(fleet.spotted);
    }
}

TEST_F(SightingTest, CommitCopiesAndClears) {
    Place(0, 0, 1000, 1000);
    CUnit& enemy = Place(5, 0, 1050, 1000);
    Pass();
    EXPECT_TRUE(enemy.visible);
    // The fleet moves out of reach. Had the mark not been cleared by the last commit, it would
    // stay visible.
    enemy.x = 2000;
    Pass();
    EXPECT_FALSE(enemy.visible);
    EXPECT_FALSE(enemy.spotted);
}

TEST_F(SightingTest, TheTeamBaseSpots) {
    battle().bases->SpawnUnit(0, 5000);
    Place(20, 0, 400, 400);
    battle().bases->SpawnUnit(3, 5000);
    Place(20, 3, 3000, 3000);
    // Each fleet is close enough to a base, 100 and 50 units away, so only the base's team makes
    // the difference.
    CUnit& nearOwnBase = Place(5, 0, 500, 400);
    CUnit& nearEnemyBase = Place(15, 0, 3050, 3000);
    Pass();
    EXPECT_TRUE(nearOwnBase.visible);
    EXPECT_FALSE(nearEnemyBase.visible);
}

TEST_F(SightingTest, OwnTeamFleetsAreSpawnedVisibleAndNotSighted) {
    CUnit& mate = Place(2, 0, 3000, 3000);
    CUnit& enemy = Place(5, 0, 3000, 3000);
    EXPECT_TRUE(mate.visible);
    EXPECT_FALSE(enemy.visible);
    Pass();
    // No other unit is near the team-mate's fleet, so the pass must leave the local team's fleets
    // alone; otherwise it would vanish here.
    EXPECT_TRUE(mate.visible);
}

TEST_F(SightingTest, ObserversSeeEverythingAndRunNoPass) {
    // The name puts the local player in observer mode, which turns sighting off.
    StartBattle(0, 1, "*watch");
    EXPECT_FALSE(battle().sightOn);
    Enter(0);
    Enter(5);
    Place(0, 0, 200, 200);
    CUnit& enemy = Place(5, 0, 250, 200);
    Pass();
    // The flag stays false, yet the fleet is drawn with its label and map marker below, because
    // drawing ignores the flag when sighting is off.
    EXPECT_FALSE(enemy.visible);
    EXPECT_FALSE(enemy.spotted);
    Player(5).DrawUnits();
    ASSERT_FALSE(labels.drawn.empty());
    EXPECT_EQ(labels.drawn[0].cell, 5);
    EXPECT_EQ(minimap.quads.size(), 1u);
}

TEST_F(SightingTest, WorkerRunsPassesUntilStopped) {
    Place(0, 0, 1000, 1000);
    CUnit& enemy = Place(5, 0, 1050, 1000);
    SightingWorker worker;
    worker.Start(battle());
    // The wait is bounded at 500 sleeps of 5 ms, about 2.5 seconds, and ends as soon as a pass has
    // shown the enemy.
    for (int i = 0; i < 500; ++i) {
        {
            // The lock covers only the read and is released before the sleep; holding it longer
            // would keep the worker from making its pass.
            BattleLock guard(battle().lock);
            if (enemy.visible) {
                break;
            }
        }
        skarn::SleepMilliseconds(5);
    }
    worker.Stop();
    EXPECT_FALSE(worker.Running());
    // This read takes no lock, so it has to come after Stop.
    EXPECT_TRUE(enemy.visible);
}

}  // namespace

}  // namespace skarn::client
