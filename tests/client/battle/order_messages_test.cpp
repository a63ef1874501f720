/*
 * Checks the functions that turn the local player's orders into network messages: approaching a
 * target, sending a course, splitting a fleet, sending a snapshot and showing an effect. The
 * approach functions return true only when the fleet is in range and faces the target closely
 * enough; otherwise they may send a course that brings it nearer. Position and heading come from
 * the local model at the moment of sending, so the tests place units first and then read the
 * recorded messages or their raw bytes.
 */
#include "client/battle/order_messages.h"
#include "client/battle/unit.h"
#include "common/math/cmath.h"
#include "tests/client/battle/battle_fixture.h"

namespace skarn::client {

namespace {

namespace protocol = skarn::protocol;

class OrderMessagesTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        Enter(0);
        Enter(5);
    }
    protocol::Course OnlyCourse() const {
        EXPECT_EQ(net.sent.size(), 1u);
        const auto courses = net.Courses();
        // An empty course is returned when none was sent, so a failing test reports its mismatches
        // instead of indexing an empty vector.
        return courses.empty() ? protocol::Course{} : courses[0];
    }
};

TEST_F(OrderMessagesTest, ShortRangeStopsAtFourTenthsOfTheRange) {
    Place(0, 0, 1000, 1000);
    EXPECT_FALSE(battle::ApproachPoint(battle(), 0, 1100, 1000, 30, 4096, 1));
    const protocol::Course course = OnlyCourse();
    EXPECT_EQ(course.owner, 0);
    EXPECT_EQ(course.unit, 0);
    EXPECT_EQ(course.x, 1000);
    EXPECT_EQ(course.y, 1000);
    // 0.4 of range 30 is 12, so the fleet stops at 1100 - 12 = 1088. Longer ranges in these tests
    // use 0.8.
    EXPECT_EQ(course.destinationX, 1088);
    EXPECT_EQ(course.destinationY, 1000);
    EXPECT_EQ(course.speedFactor, 5);
}

TEST_F(OrderMessagesTest, InRangeAndFacingIsReadyAndSendsNothing) {
    Place(0, 0, 1000, 1000, CMath::Atan2(60, 80));
    // The offset (60, 80) is 100 units, within range 190, and the heading equals the bearing
    // exactly, so even tolerance 0 is met.
    EXPECT_TRUE(battle::ApproachPoint(battle(), 0, 1060, 1080, 190, 0, 1));
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(OrderMessagesTest, WithoutMovingOnlyATurnIsSent) {
    // 256 counts as no permission, just as 0 does: its low byte is zero, and only that byte
    // decides.
    for (const int moveAllowed : {0, 256}) {
        net.Clear();
        Place(0, 0, 1000, 1000, 0);
        EXPECT_FALSE(battle::ApproachPoint(battle(), 0, 1000, 2000, 190, 4096, moveAllowed));
        const protocol::Course course = OnlyCourse();
        EXPECT_EQ(course.destinationX, 1000);
        // With factor 0 the destination merely gives a direction, so the target itself is sent,
        // without stopping short of it.
        EXPECT_EQ(course.destinationY, 2000);
        EXPECT_EQ(course.speedFactor, 0);
    }
}

TEST_F(OrderMessagesTest, ApproachPointStaysOneUnitInsideTheField) {
    Place(0, 0, 3000, -3);
    EXPECT_FALSE(battle::ApproachPoint(battle(), 0, 3330, -3, 100, 4096, 1));
    const protocol::Course course = OnlyCourse();
    // Stopping short of 3330 by 0.4 or 0.8 of 100 still leaves x beyond the field, so it is pulled
    // back to 3199; y = -3 is raised to 0.
    EXPECT_EQ(course.destinationX, 3199);
    EXPECT_EQ(course.destinationY, 0);
}

TEST_F(OrderMessagesTest, FacingIsComparedTheShortWayRound) {
    const struct {
        int heading;
        int dx;
        int dy;
        int tolerance;
        bool ready;
    } cases[] = {
        {65500, 100, 0, 1024, true},   // bearing 0, 36 apart across the wrap
        {40, 100, -1, 1024, true},     // bearing 65433, 143 apart
        {-100, 100, 0, 1024, true},    // a heading below 0
        {65536, 100, 0, 0, true},      // the same direction as 0
        {16384, 100, 0, 4096, false},  // a quarter turn away
        {0, -100, 0, 32767, false},    // half a turn away
        {0, -100, 0, 32768, true},
    };
    for (const auto& c : cases) {
        net.Clear();
        Place(0, 0, 1000, 1000, c.heading);
        // Each target lies about 100 units away, inside range 190, so facing alone decides the
        // result.
        EXPECT_EQ(battle::ApproachPoint(battle(), 0, 1000 + c.dx, 1000 + c.dy, 190, c.tolerance, 1), c.ready)
            << c.heading << " " << c.dx << " " << c.dy;
        EXPECT_EQ(net.sent.size(), c.ready ? 0u : 1u);
    }
}

TEST_F(OrderMessagesTest, ApproachUnitAimsAtTheUnitsPresentPosition) {
    Place(0, 0, 1000, 1000);
    Place(5, 7, 1500, 1000);
    EXPECT_FALSE(battle::ApproachUnit(battle(), 0, 5, 7, 320, 1024, 1));
    // 0.8 of range 320 is 256.
    EXPECT_EQ(OnlyCourse().destinationX, 1500 - 256);
    net.Clear();
    // A participant or slot outside the tables gives false with nothing sent, so false does not
    // imply that a course is on its way.
    EXPECT_FALSE(battle::ApproachUnit(battle(), 0, 21, 7, 320, 1024, 1));
    EXPECT_FALSE(battle::ApproachUnit(battle(), 0, 5, 60, 320, 1024, 1));
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(OrderMessagesTest, CourseFromHereUsesThePresentState) {
    Place(0, 4, 640, 480, 5555);
    // The caller gives only slot, destination and factor; start point and heading are read from
    // the unit.
    battle::SendCourseFromHere(battle(), 4, 100, 7000, -2);
    const protocol::Course course = OnlyCourse();
    EXPECT_EQ(course.unit, 4);
    EXPECT_EQ(course.x, 640);
    EXPECT_EQ(course.y, 480);
    EXPECT_EQ(course.heading, 5555);
    EXPECT_EQ(course.destinationX, 100);
    EXPECT_EQ(course.speedFactor, -2);
}

TEST_F(OrderMessagesTest, SplitTakesTheLowestFreeFleet) {
    for (int slot = 0; slot < 20; ++slot) {
        Place(0, slot, 700, 800, 1234);
    }
    battle().orders.selectedFleet = 5;
    battle::SendSplit(battle(), 250);
    // Slots 0 to 19 are all taken, so there is no place for a new fleet and the order is dropped.
    EXPECT_TRUE(net.sent.empty());
    Player(0).Unit(3)->Despawn();
    Player(0).Unit(9)->Despawn();
    battle::SendSplit(battle(), 250);
    // The unit is created first and its course follows, since the course refers to the new slot.
    // Of the free slots 3 and 9 the lower one is used.
    EXPECT_EQ(net.Opcodes(), "um");
    const protocol::CreateUnit create = net.Creates()[0];
    EXPECT_EQ(create.sourceUnit, 5);
    EXPECT_EQ(create.newUnit, 3);
    EXPECT_EQ(create.count, 250);
    const protocol::Course course = net.Courses()[0];
    EXPECT_EQ(course.unit, 3);
    EXPECT_EQ(course.x, 700);
    EXPECT_EQ(course.y, 800);
    EXPECT_EQ(course.heading, 1234);
    // The destination equals the start, so the new fleet stands where its source stands; a course
    // to the own position makes no leg.
    EXPECT_EQ(course.destinationX, 700);
    EXPECT_EQ(course.destinationY, 800);
    EXPECT_EQ(course.speedFactor, 5);
}

TEST_F(OrderMessagesTest, SnapshotListsTheExistingUnitsInOrder) {
    CUnit& fleet = Place(0, 2, 100, 200, 300, 400);
    fleet.destX = 500;
    fleet.destY = 600;
    fleet.speedFactor = -3;
    Place(0, 45, 10, 20, 30, 40);
    battle::SendSnapshot(battle(), 7);
    const auto snapshots = net.All<protocol::UnitSnapshot>('W');
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0].participant, 7);
    // A record holds slot, count, x, y, heading, destination x and y, and factor. Unit 45 was
    // given no course, so its own position stands as its destination, with factor 0.
    const std::vector<protocol::SnapshotRecord> expected = {{2, 400, 100, 200, 300, 500, 600, -3},
                                                            {45, 40, 10, 20, 30, 10, 20, 0}};
    EXPECT_EQ(snapshots[0].records, expected);
    net.Clear();
    Player(0).LeaveBattle();
    battle::SendSnapshot(battle(), 7);
    // With no units left the snapshot still goes out, holding zero records.
    EXPECT_EQ(net.sent.at(0), (protocol::Bytes{'W', 7, 0, 0xA8}));
}

TEST_F(OrderMessagesTest, CourseIsTheLocalPlayersWithItsDestinationKeptOnTheField) {
    battle().localIndex = 7;
    battle::SendCourse(battle(), {.unit = 2,
                                  .x = 100,
                                  .y = 200,
                                  .heading = 0x1234,
                                  .destinationX = 3200,
                                  .destinationY = 6080,
                                  .speedFactor = -1});
    EXPECT_EQ(net.sent.at(0),
              (protocol::Bytes{'m', 7, 2, 100, 0, 200, 0, 0x34, 0x12, 0x80, 0x0C, 0xC0, 0x17, 0xFF, 0x92}));
    struct Case {
        int x;
        int y;
        uint16_t sentX;
        uint16_t sentY;
    };
    // SendCourse allows the edges themselves, 0 to 3200 and 0 to 6080, unlike an approach, which
    // keeps one unit inside. Values outside are moved to the nearest edge, and (1600, 3040) passes
    // unchanged.
    for (const Case& c : {Case{-5, 7000, 0, 6080}, Case{3201, -1, 3200, 0}, Case{1600, 3040, 1600, 3040}}) {
        net.Clear();
        battle::SendCourse(battle(),
                           {.x = 10, .y = 10, .destinationX = c.x, .destinationY = c.y, .speedFactor = 5});
        const protocol::Course course = OnlyCourse();
        EXPECT_EQ(course.destinationX, c.sentX) << c.x;
        EXPECT_EQ(course.destinationY, c.sentY) << c.y;
    }
}

TEST_F(OrderMessagesTest, AnEffectWithoutATargetNamesTheLocalPlayersUnitThere) {
    battle().localIndex = 7;
    battle::SendEffect(battle(), 'r', 7, 3, 12, 4);
    battle::SendEffect(battle(), 'l', 7, 3, battle::kNoOtherEnd, 0);
    // Only the slot is taken over for the other end: the effect is on participant 12's unit 9, and
    // the message names the local player's unit 9.
    battle::SendEffect(battle(), 'p', 12, 9, battle::kNoOtherEnd, 0);
    ASSERT_EQ(net.sent.size(), 3u);
    EXPECT_EQ(net.sent[0], (protocol::Bytes{'e', 'r', 7, 3, 12, 4, 0x9A}));
    EXPECT_EQ(net.sent[1], (protocol::Bytes{'e', 'l', 7, 3, 7, 3, 0x9A}));
    EXPECT_EQ(net.sent[2], (protocol::Bytes{'e', 'p', 12, 9, 7, 9, 0x9A}));
}

}  // namespace

}  // namespace skarn::client
