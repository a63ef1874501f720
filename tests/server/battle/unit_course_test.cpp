/*
 * Drives a battle unit with a clock that the test moves by hand, and checks where the unit is,
 * where it points and how much of it is left. A course is set once; heading and position then
 * follow from the ticks passed since, first the turn and then the leg, so a table of samples reads
 * the same unit at growing ticks. The later tests look at the count: clearing, damage, and the
 * loss from a hit, which for a fleet depends on direction and DEF. Where a course is set, Set
 * comes before it, since a fresh unit does not exist yet.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/battle/unit.h"
#include "tests/server/battle/battle_fixture.h"

namespace skarn::test {
using server::CUnitBase;
using server::CUnitMissile;
using server::CUnitSearch;
namespace {

struct Sample {
    // Counted from the moment the course was set, not from the previous sample.
    int tick;
    // A full circle is 65536, with 0 along +x and 16384 along +y. The heading moves in whole steps
    // and loses what the division leaves over: from 0 towards 16384 at SPD 20 it makes 81 steps of
    // 202 and stays at 16362.
    int heading;
    int x;
    int y;
};

struct CourseCase {
    // Becomes part of the test name through the generator of the suite, so it has to be unique and
    // made of letters, digits and underscores.
    std::string name;
    // Sets the turn rate, 2 * (2 * 20 + 60) = 200 per tick for SPD 20, and the forward speed:
    // factor 5 gives 150 at SPD 0 and 250 at SPD 20. In the backward cases the speed is 25 and SPD
    // has no part in it.
    int spd;
    int storedHeading;  // the heading the unit has before the course
    // The sign of speedFactor chooses the kind of course. Positive turns towards the destination
    // and then moves, negative moves backwards without a turn and ignores heading, and 0 turns but
    // stays at x, y.
    int x, y, heading, destX, destY, speedFactor;
    // A start just below 2^32 makes the clock wrap while the course runs; the samples must come
    // out the same as from clock 0.
    uint32_t clockStart;
    std::vector<Sample> samples;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const CourseCase& course, std::ostream* out) {
    *out << course.name;
}

class CourseModel : public ::testing::TestWithParam<CourseCase> {};

// Samples are read in increasing tick order, each at its tick after the course was set.
TEST_P(CourseModel, HeadingAndPositionFollowTheClock) {
    const CourseCase& course = GetParam();
    ManualClock clock(course.clockStart);
    CUnit unit(clock);
    unit.Set(1000, 0, 0, course.spd);
    // A course of zero length takes over its heading and moves nothing, so this call plants
    // storedHeading. BackwardsKeepsHeading depends on it: the unit must hold 30000 before the real
    // message arrives with heading 5.
    unit.SetCourse(course.x, course.y, course.storedHeading, course.x, course.y, 0);
    unit.SetCourse(course.x, course.y, course.heading, course.destX, course.destY, course.speedFactor);
    int elapsed = 0;
    for (const Sample& sample : course.samples) {
        // AdvanceTicks takes a step while the samples hold totals: for samples at 53, 153 and 1000
        // the clock moves by 53, 100 and 847. A table out of order would give a negative step.
        clock.AdvanceTicks(sample.tick - elapsed);
        elapsed = sample.tick;
        EXPECT_EQ(unit.CurrentHeading(), sample.heading) << "tick " << sample.tick;
        // The leg counts from the end of the turn. DiagonalAfterTurn at tick 153 has 153 - 80 = 73
        // leg ticks of (0.5, 0.6666667), which make 36.5 and 48.7 and read as 36 and 48.
        EXPECT_EQ(unit.CurrentX(), sample.x) << "tick " << sample.tick;
        // After the last leg tick the unit stays where the whole ticks brought it, which can be
        // short of the destination: 857 ticks of 1.1666666 are 999.8, so AlongY ends at y 1499 and
        // not at 1500.
        EXPECT_EQ(unit.CurrentY(), sample.y) << "tick " << sample.tick;
    }
}

// Turn ticks = |bearing - heading| / (2 (2 SPD + 60)); leg ticks = dist * 150 / (speed / 2 + 50).
INSTANTIATE_TEST_SUITE_P(
    Courses, CourseModel,
    ::testing::Values(
        // Bearing 0, no turn; speed 150, 1000 units: 1200 leg ticks at 0.8333333 per tick.
        CourseCase{.name = "AlongX",
                   .spd = 0,
                   .storedHeading = 0,
                   .x = 100,
                   .y = 100,
                   .heading = 0,
                   .destX = 1100,
                   .destY = 100,
                   .speedFactor = 5,
                   .clockStart = 0,
                   .samples = {{0, 0, 100, 100},
                               {600, 0, 600, 100},
                               {1199, 0, 1099, 100},
                               {1200, 0, 1100, 100},
                               {5000, 0, 1100, 100}}},
        // Bearing 16384, rate 100: 81 turn ticks of 202; speed 250: 857 leg ticks of 1.1666666.
        CourseCase{.name = "AlongY",
                   .spd = 20,
                   .storedHeading = 0,
                   .x = 500,
                   .y = 500,
                   .heading = 0,
                   .destX = 500,
                   .destY = 1500,
                   .speedFactor = 5,
                   .clockStart = 0,
                   .samples = {{0, 0, 500, 500},
                               {40, 8080, 500, 500},
                               {81, 16362, 500, 500},
                               {181, 16362, 500, 616},
                               {937, 16362, 500, 1498},
                               {938, 16362, 500, 1499}}},
        // The same across the wrap of the 32-bit clock.
        CourseCase{.name = "AlongYOverClockWrap",
                   .spd = 20,
                   .storedHeading = 0,
                   .x = 500,
                   .y = 500,
                   .heading = 0,
                   .destX = 500,
                   .destY = 1500,
                   .speedFactor = 5,
                   .clockStart = 0xFFFFFF00u,
                   .samples = {{40, 8080, 500, 500}, {181, 16362, 500, 616}, {938, 16362, 500, 1499}}},
        // Backwards: speed -5 * 30 / -6 = 25, no turn, 483 leg ticks of -0.4133333.
        CourseCase{
            .name = "Backwards",
            .spd = 20,
            .storedHeading = 0,
            .x = 1000,
            .y = 1000,
            .heading = 0,
            .destX = 800,
            .destY = 1000,
            .speedFactor = -5,
            .clockStart = 0,
            .samples = {{0, 0, 1000, 1000}, {100, 0, 958, 1000}, {482, 0, 800, 1000}, {900, 0, 800, 1000}}},
        // A backward course keeps the stored heading, whatever the message says.
        CourseCase{.name = "BackwardsKeepsHeading",
                   .spd = 20,
                   .storedHeading = 30000,
                   .x = 1000,
                   .y = 1000,
                   .heading = 5,
                   .destX = 800,
                   .destY = 1000,
                   .speedFactor = -5,
                   .clockStart = 0,
                   .samples = {{0, 30000, 1000, 1000}, {483, 30000, 800, 1000}}},
        // Zero length: the message's heading is taken, nothing moves.
        CourseCase{.name = "ZeroLength",
                   .spd = 20,
                   .storedHeading = 0,
                   .x = 700,
                   .y = 800,
                   .heading = 12345,
                   .destX = 700,
                   .destY = 800,
                   .speedFactor = 5,
                   .clockStart = 0,
                   .samples = {{0, 12345, 700, 800}, {100, 12345, 700, 800}}},
        // Speed factor 0 turns without moving: bearing 9673, 80 ticks of 120.
        CourseCase{.name = "TurnOnly",
                   .spd = 0,
                   .storedHeading = 0,
                   .x = 0,
                   .y = 0,
                   .heading = 0,
                   .destX = 300,
                   .destY = 400,
                   .speedFactor = 0,
                   .clockStart = 0,
                   .samples = {{0, 0, 0, 0}, {10, 1200, 0, 0}, {50, 6000, 0, 0}, {1000, 9600, 0, 0}}},
        // The leg starts when the turn ends: 80 turn ticks, then 600 leg ticks of (0.5, 0.6666667).
        CourseCase{.name = "DiagonalAfterTurn",
                   .spd = 0,
                   .storedHeading = 0,
                   .x = 0,
                   .y = 0,
                   .heading = 0,
                   .destX = 300,
                   .destY = 400,
                   .speedFactor = 5,
                   .clockStart = 0,
                   .samples = {{53, 6360, 0, 0}, {153, 9600, 36, 48}, {1000, 9600, 300, 400}}},
        // A turn to the left: -16384 in 136 ticks of -120.
        CourseCase{.name = "LeftTurn",
                   .spd = 0,
                   .storedHeading = 16384,
                   .x = 100,
                   .y = 100,
                   .heading = 16384,
                   .destX = 1100,
                   .destY = 100,
                   .speedFactor = 5,
                   .clockStart = 0,
                   .samples = {{0, 16384, 100, 100},
                               {68, 8224, 100, 100},
                               {136, 64, 100, 100},
                               {236, 64, 183, 100}}},
        // A course to the far corner of the 16-bit plane: its squared length does not fit an int.
        CourseCase{.name = "FarOutsideTheField",
                   .spd = 0,
                   .storedHeading = 0,
                   .x = 0,
                   .y = 0,
                   .heading = 0,
                   .destX = 65535,
                   .destY = 65535,
                   .speedFactor = 5,
                   .clockStart = 0,
                   .samples = {{68, 8160, 0, 0}, {1000, 8160, 549, 549}, {111284, 8160, 65534, 65534}}},
        // A bearing of 103 is below 2 * rate: no turn at all.
        CourseCase{.name = "TurnBelowTwiceRateSkipped",
                   .spd = 0,
                   .storedHeading = 0,
                   .x = 0,
                   .y = 0,
                   .heading = 0,
                   .destX = 1000,
                   .destY = 10,
                   .speedFactor = 5,
                   .clockStart = 0,
                   .samples = {{0, 0, 0, 0}, {100, 0, 83, 0}}}),
    [](const ::testing::TestParamInfo<CourseCase>& info) { return info.param.name; });

// A plain TEST can share the name with the fixture, because GoogleTest registers the parameterized
// suite as Courses/CourseModel.
TEST(CourseModel, NewCourseStartsFromTheGivenPosition) {
    ManualClock clock;
    CUnit unit(clock);
    unit.Set(1000, 0, 0, 0);
    unit.SetCourse(100, 100, 0, 1100, 100, 5);
    // 600 ticks at 0.8333333 are 500 units, so the unit has come from x 100 to 600, halfway
    // through its 1200 leg ticks, when the next course replaces the first.
    clock.AdvanceTicks(600);
    // With factor 0 the 200 units to y 300 are not travelled; the destination only gives the
    // bearing, 16384.
    unit.SetCourse(600, 100, 0, 600, 300, 0);
    EXPECT_EQ(unit.CurrentX(), 600);
    EXPECT_EQ(unit.CurrentY(), 100);
    // Far beyond the 136 turn ticks, so the heading has settled.
    clock.AdvanceTicks(1000);
    EXPECT_EQ(unit.CurrentX(), 600);
    EXPECT_EQ(unit.CurrentHeading(), 16320);  // 16384 / 120 = 136 ticks of 120
}

// A cleared unit must read exactly like one that was never set: no count, heading 0 and the absent
// position for both coordinates.
TEST(UnitState, ClearTakesTheUnitOffTheField) {
    ManualClock clock;
    CUnit unit(clock);
    EXPECT_FALSE(unit.Exists());
    EXPECT_EQ(unit.CurrentX(), CUnit::kAbsentPosition);
    unit.Set(500, 10, 20, 30);
    // Gives the unit a real position and the heading 300, so the values checked after Clear cannot
    // simply be those it was constructed with.
    unit.SetCourse(100, 200, 300, 900, 900, 5);
    EXPECT_TRUE(unit.Exists());
    unit.Clear();
    EXPECT_FALSE(unit.Exists());
    EXPECT_EQ(unit.Count(), 0);
    EXPECT_EQ(unit.CurrentX(), CUnit::kAbsentPosition);
    EXPECT_EQ(unit.CurrentY(), CUnit::kAbsentPosition);
    EXPECT_EQ(unit.CurrentHeading(), 0);
}

TEST(UnitState, ApplyDamageClearsAtZeroAndAddsForNegativeAmounts) {
    ManualClock clock;
    CUnit unit(clock);
    // Negative damage adds to the count only while the unit exists; otherwise this call would
    // bring a unit of 30 into being.
    EXPECT_EQ(unit.ApplyDamage(-30), 0) << "a missing unit gains nothing";
    EXPECT_FALSE(unit.Exists());
    unit.Set(100, 0, 0, 0);
    // 100 + 30 = 130: the count may rise above the value given to Set.
    EXPECT_EQ(unit.ApplyDamage(-30), 130);
    EXPECT_EQ(unit.ApplyDamage(129), 1);
    // The edge case: reaching exactly 0 returns 0 and also takes the unit away.
    EXPECT_EQ(unit.ApplyDamage(1), 0);
    EXPECT_FALSE(unit.Exists());
}

TEST(UnitState, SearchersAndMissilesHaveNoCourse) {
    ManualClock clock;
    CUnitSearch searcher(clock);
    CUnitMissile missile(clock);
    // Called through CUnit pointers, so the rule has to hold for callers that know only the base
    // type.
    for (CUnit* unit : std::vector<CUnit*>{&searcher, &missile}) {
        unit->Set(100, 0, 0, 0);
        unit->SetCourse(100, 100, 500, 900, 900, 5);
        clock.AdvanceTicks(100);
        EXPECT_EQ(unit->CurrentX(), CUnit::kAbsentPosition);
        EXPECT_EQ(unit->CurrentHeading(), 0);
    }
}

// The expected losses agree with damage * (1 - 2 * DEF / 100 * d / 32768), where d is the smaller
// angle between the two headings. With DEF 25, a hit from behind (d = 0) costs the full 186, one
// from the side (d = 16384) 139.5 and one head-on (d = 32768) 93.
struct HitCase {
    std::string name;
    int def;
    int targetHeading;
    // -1 stands for a hit without direction. DEF then counts once, wherever the target points: 186
    // * (1 - 75 / 100) = 46.5.
    int attackerHeading;
    int damage;
    // The fraction is cut off, not rounded: 139.5 becomes 139 and 46.5 becomes 46.
    int lost;
};

class FleetHit : public ::testing::TestWithParam<HitCase> {};

TEST_P(FleetHit, IsScaledByDirectionAndDef) {
    const HitCase& hit = GetParam();
    ManualClock clock;
    CUnit fleet(clock);
    fleet.Set(10000, 0, hit.def, 0);
    // Zero length again, this time to point the fleet without moving it.
    fleet.SetCourse(1000, 1000, hit.targetHeading, 1000, 1000, 0);
    EXPECT_EQ(fleet.TakeHit(hit.damage, hit.attackerHeading), 10000 - hit.lost);
}

// In OtherSideWrapsDef25 the headings differ by 50000, which has to be measured the short way
// round as 65536 - 50000 = 15536. That gives 186 * (1 - 0.5 * 15536 / 32768) = 141.9, so 141.
INSTANTIATE_TEST_SUITE_P(Hits, FleetHit,
                         ::testing::Values(HitCase{.name = "HeadOnDef25",
                                                   .def = 25,
                                                   .targetHeading = 32768,
                                                   .attackerHeading = 0,
                                                   .damage = 186,
                                                   .lost = 93},
                                           HitCase{.name = "FromBehindDef25",
                                                   .def = 25,
                                                   .targetHeading = 1000,
                                                   .attackerHeading = 1000,
                                                   .damage = 186,
                                                   .lost = 186},
                                           HitCase{.name = "FromTheSideDef25",
                                                   .def = 25,
                                                   .targetHeading = 16384,
                                                   .attackerHeading = 0,
                                                   .damage = 186,
                                                   .lost = 139},
                                           HitCase{.name = "OtherSideWrapsDef25",
                                                   .def = 25,
                                                   .targetHeading = 60000,
                                                   .attackerHeading = 10000,
                                                   .damage = 186,
                                                   .lost = 141},
                                           HitCase{.name = "HeadOnDef0",
                                                   .def = 0,
                                                   .targetHeading = 0,
                                                   .attackerHeading = 32768,
                                                   .damage = 186,
                                                   .lost = 186},
                                           HitCase{.name = "NoDirectionDef75",
                                                   .def = 75,
                                                   .targetHeading = 0,
                                                   .attackerHeading = -1,
                                                   .damage = 186,
                                                   .lost = 46}),
                         [](const ::testing::TestParamInfo<HitCase>& info) { return info.param.name; });

// Only the missile multiplies the damage, by 40; base and searcher lose just the number given.
TEST(UnitHit, BasesAndSearchersTakeDamageUnscaledMissilesForty) {
    ManualClock clock;
    CUnitBase base(clock);
    CUnitSearch searcher(clock);
    CUnitMissile missile(clock);
    base.Set(30000, 0, 0, 0);
    searcher.Set(1000, 0, 90, 0);
    // The count has to exceed 165 * 40 = 6600. A smaller one would end at 0 and could not show the
    // factor.
    missile.Set(15000, 0, 90, 0);
    EXPECT_EQ(base.TakeHit(186, 0), 30000 - 186);
    EXPECT_EQ(searcher.TakeHit(186, 0), 1000 - 186);
    EXPECT_EQ(missile.TakeHit(165, 0), 15000 - 165 * 40);
}

}  // namespace
}  // namespace skarn::test
