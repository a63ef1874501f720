/*
 * Checks how a fleet leads the searchers bound to it. Spawning a searcher with a count that names
 * a fleet enters its slot in that fleet's escort list, and a course given to the fleet then sends
 * one for the listed slot, shifted by the searcher's offset. The fleet has to be placed before its
 * escorts, because spawning it again empties the list.
 */
#include "client/battle/unit.h"
#include "tests/client/battle/battle_fixture.h"

namespace skarn::client {

namespace {

class EscortTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        Enter(0);
        fleet = &Place(0, 3, 1000, 1000);
    }
    CUnit* fleet = nullptr;
};

TEST_F(EscortTest, EscortFollowsTheFleetsLegsKeepingItsOffset) {
    Place(0, 25, 1100, 950, 0, 2 + 3);
    ASSERT_EQ(fleet->escorts.size(), 1u);
    EXPECT_EQ(fleet->escorts[0].slot, 25);
    // The offset is (1100 - 1000, 950 - 1000) = (100, -50), so the fleet's end point (1000, 1500)
    // becomes (1100, 1450) for the escort.
    fleet->SetCourse(1000, 1000, 0, 1000, 1500, -5);  // slides at once
    ASSERT_EQ(net.Courses().size(), 1u);
    const auto course = net.Courses()[0];
    EXPECT_EQ(course.unit, 25);
    EXPECT_EQ(course.x, 1100);
    EXPECT_EQ(course.y, 950);
    EXPECT_EQ(course.heading, 0);
    EXPECT_EQ(course.destinationX, 1100);
    EXPECT_EQ(course.destinationY, 1450);
    EXPECT_EQ(course.speedFactor, 100);
}

TEST_F(EscortTest, EscortCourseLeavesAfterTheTurnWithTheSpeedInOneByte) {
    Place(0, 25, 1100, 950, 0, 2 + 3);
    fleet->SetCourse(1000, 1000, 0, 1000, 2000, 2);
    // The fleet has a quarter turn to make first, and the escort's course waits for the leg.
    EXPECT_TRUE(net.sent.empty());
    for (int i = 0; i < 200 && net.sent.empty(); ++i) {
        Frame();
    }
    ASSERT_EQ(net.Courses().size(), 1u);
    EXPECT_EQ(net.Courses()[0].destinationY, 1950);
    // 200 does not fit a signed byte and wraps to -56.
    EXPECT_EQ(net.Courses()[0].speedFactor, static_cast<int8_t>(200));
}

TEST_F(EscortTest, ReSpawnedSearcherInTheSameSlotIsStillMoved) {
    CUnit& searcher = Place(0, 25, 1100, 950, 0, 2 + 3);
    searcher.SetCount(0);
    for (int i = 0; i < 40 && searcher.exists; ++i) {
        Frame();
    }
    ASSERT_FALSE(searcher.exists);
    // Count 1 adds no escort entry, yet the entry left for slot 25 still applies, now with the new
    // offset (-100, 0).
    Place(0, 25, 900, 1000, 0, 1);
    fleet->SetCourse(1000, 1000, 0, 1200, 1000, 1);
    ASSERT_EQ(net.Courses().size(), 1u);
    EXPECT_EQ(net.Courses()[0].unit, 25);
    EXPECT_EQ(net.Courses()[0].destinationX, 1100);
    EXPECT_EQ(net.Courses()[0].destinationY, 1000);
}

TEST_F(EscortTest, OnlyValuesNamingAFleetMakeEscorts) {
    for (const int value : {0, 1, 2 + 20, 65535}) {
        Place(0, 26, 1100, 950, 0, value);
    }
    EXPECT_TRUE(fleet->escorts.empty());
    Place(0, 26, 1100, 950, 0, 2 + 3);
    // Entries are not checked for duplicates, so the same slot is listed twice.
    Place(0, 26, 1100, 950, 0, 2 + 3);
    EXPECT_EQ(fleet->escorts.size(), 2u);
    Player(0).SpawnUnit(3, 500);
    EXPECT_TRUE(fleet->escorts.empty());
}

}  // namespace

}  // namespace skarn::client
