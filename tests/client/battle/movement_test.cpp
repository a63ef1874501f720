/*
 * Checks the movement model that turns a course into positions over time. A fleet first turns
 * toward its destination and then flies a straight leg, and t0 and t1 bound the step in progress,
 * so their difference gives the expected duration. A positive factor scales the leg speed, zero
 * only turns, and a negative one slides without turning. Positions follow from the clock, which is
 * why tests set the time directly or run frames to reach a chosen moment.
 */
#include <cstdlib>

#include "client/battle/unit.h"
#include "common/math/cmath.h"
#include "tests/client/battle/battle_fixture.h"

namespace skarn::client {

namespace {

class MovementTest : public BattleFixture {
protected:
    // An enemy fleet (participant 5) with the given SPD, standing at (x, y).
    CUnit& EnemyFleet(int spd, int x, int y, int heading = 0) {
        Enter(5, spd);
        return Place(5, 0, x, y, heading);
    }
    // Runs frames of 16 ms until the unit stands still facing its course, at most frames times.
    void RunUntilIdle(CUnit& unit, int frames = 2000) {
        // Heading and position are both tested, because a fleet that is still turning has not left
        // its place, and one that has arrived may still have to face its course. The frame limit
        // ends the loop if the unit never settles.
        for (int i = 0; i < frames &&
                        !(unit.heading == unit.targetHeading && unit.x == unit.destX && unit.y == unit.destY);
             ++i) {
            Frame();
        }
    }
};

TEST_F(MovementTest, FactorZeroTurnsInPlaceAndStops) {
    CUnit& fleet = EnemyFleet(50, 1000, 1000);
    fleet.SetCourse(1000, 1000, 0, 1000, 1200, 0);
    EXPECT_EQ(fleet.targetHeading, CMath::kQuarterTurn);
    RunUntilIdle(fleet);
    EXPECT_EQ(fleet.heading, CMath::kQuarterTurn);
    EXPECT_EQ(fleet.x, 1000);
    EXPECT_EQ(fleet.y, 1000);
    // The point (1000, 1200) served only to give the heading; the destination falls back to where
    // the fleet stands, so no leg follows the turn.
    EXPECT_EQ(fleet.destX, 1000);
    EXPECT_EQ(fleet.destY, 1000);
}

TEST_F(MovementTest, FactorZeroTowardAPointAheadMakesNoLeg) {
    CUnit& fleet = EnemyFleet(50, 1000, 1000);
    // The fleet already faces this point, so there is no turn either, and 200 frames must leave it
    // untouched.
    fleet.SetCourse(1000, 1000, 0, 1300, 1000, 0);
    for (int i = 0; i < 200; ++i) {
        Frame();
    }
    EXPECT_EQ(fleet.x, 1000);
    EXPECT_EQ(fleet.y, 1000);
    EXPECT_EQ(fleet.heading, 0);
}

TEST_F(MovementTest, NegativeFactorSlidesAtFactorOneKeepingTheHeading) {
    CUnit& fleet = EnemyFleet(50, 1000, 1000, 4000);
    const uint32_t start = battle().frameTime;
    fleet.SetCourse(1000, 1000, 4000, 1000, 1300, -4);
    // 300 units at (50 + 50) * 1: 300 * 4200 / 100 ms.
    EXPECT_EQ(fleet.t1 - fleet.t0, 12600);
    // Frame adds 16 ms, so the update runs exactly 6300 ms after the start, half of 12600, and y
    // is 1000 + 150.
    Now(start + 6300 - 16);
    Frame();
    EXPECT_EQ(fleet.y, 1150);
    EXPECT_EQ(fleet.heading, 4000);
    RunUntilIdle(fleet);
    EXPECT_EQ(fleet.y, 1300);
    EXPECT_EQ(fleet.heading, 4000);
}

TEST_F(MovementTest, TurnTimeIsAngleTimesTenOverSpeed) {
    struct Case {
        int spd;
        int destX;
        int destY;
        int angle;
    };
    const Case cases[] = {
        {50, 1000, 1200, 16384},  // a quarter turn clockwise
        {0, 1000, 800, 16384},    // a quarter turn the other way round
        {100, 800, 1000, 32768},  // half a turn
        {25, 1100, 1100, 8191},
    };
    for (const Case& c : cases) {
        CUnit& fleet = EnemyFleet(c.spd, 1000, 1000);
        fleet.SetCourse(1000, 1000, 0, c.destX, c.destY, 1);
        // By integer division the four cases give 163840 / 100 = 1638, 163840 / 50 = 3276, 327680
        // / 150 = 2184 and 81910 / 75 = 1092 ms. The turn time uses SPD + 50 without the leg's
        // distance.
        EXPECT_EQ(fleet.t1 - fleet.t0, c.angle * 10 / (c.spd + 50)) << c.spd << " " << c.angle;
    }
}

TEST_F(MovementTest, LegTimeIsDistanceTimes4200OverSpeed) {
    Enter(5, 70);
    // A searcher flies at 500: 500 units take 4200 ms.
    CUnit& searcher = Place(5, 20, 100, 100);
    // The offsets 300 and 400 make a distance of 500. The searcher faces 0, not its destination,
    // yet its leg starts at once, without the timed turn of a fleet.
    searcher.SetCourse(100, 100, 0, 400, 500, 5);
    EXPECT_EQ(searcher.t1 - searcher.t0, 4200);
    // A fleet facing its destination starts the leg at once, at (70 + 50) * 3.
    CUnit& fleet = Place(5, 1, 100, 100);
    fleet.SetCourse(100, 100, 0, 460, 100, 3);
    EXPECT_EQ(fleet.t1 - fleet.t0, 360 * 4200 / 360);
}

TEST_F(MovementTest, TwoModelsAgreeOnceTheLegEnds) {
    Enter(5, 50);
    Enter(6, 50);
    CUnit& early = Place(5, 0, 500, 500);
    CUnit& late = Place(6, 0, 500, 500);
    // The turn of about 6712 units takes some 671 ms at SPD 50, and the leg of 500 units at speed
    // 200 takes 10500 ms, so the whole course needs about 700 frames.
    early.SetCourse(500, 500, 0, 900, 800, 2);
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    // The second model gets the same course 20 frames, or 320 ms, later, as if its message had
    // been delayed.
    late.SetCourse(500, 500, 0, 900, 800, 2);
    for (int i = 0; i < 60; ++i) {
        Frame();
    }
    // After 80 and 60 frames both are past the turn and on the leg, at different points of it.
    EXPECT_NE(early.x, late.x);
    for (int i = 0; i < 1000; ++i) {
        Frame();
    }
    EXPECT_EQ(early.x, 900);
    EXPECT_EQ(early.y, 800);
    EXPECT_EQ(late.x, early.x);
    EXPECT_EQ(late.y, early.y);
    EXPECT_EQ(late.heading, early.heading);
}

TEST_F(MovementTest, CourseToTheOwnPositionMakesNoLeg) {
    CUnit& fleet = EnemyFleet(50, 700, 700, 1234);
    const int t0 = fleet.t0;
    const int t1 = fleet.t1;
    // With no distance to cover there is no bearing to turn to and no time to divide by, so the
    // times of the previous step stay as they were.
    fleet.SetCourse(700, 700, 1234, 700, 700, 5);
    EXPECT_EQ(fleet.t0, t0);
    EXPECT_EQ(fleet.t1, t1);
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    EXPECT_EQ(fleet.x, 700);
    EXPECT_EQ(fleet.y, 700);
    EXPECT_EQ(fleet.heading, 1234);
}

TEST_F(MovementTest, LegsSurviveTheClockWrapping) {
    // The comma makes participant 5 enter before its unit is placed, since spawning is ignored for
    // an inactive participant.
    CUnit& searcher = (Enter(5), Place(5, 20, 100, 100));
    Now(0xFFFFFF00u);
    searcher.SetCourse(100, 100, 0, 400, 500, 5);
    // The course starts 256 ms before the 32-bit clock returns to zero. Frame brings the time to
    // 2100 ms after the start, past the wrap and half of the 4200 ms leg, so elapsed time has to
    // come from a wrapping difference, not from comparing clock values.
    Now(0xFFFFFF00u + 2100 - 16);
    Frame();
    EXPECT_EQ(searcher.x, 250);
    EXPECT_EQ(searcher.y, 300);
}

}  // namespace

}  // namespace skarn::client
