/*
 * Checks the local player's orders and weapons by the messages they send. TargetUnit and CommandAt
 * choose a weapon or an action by number; a weapon then either fires, sends a course to get into
 * position, or refuses. One that still has to approach stays selected with its target, and later
 * calls of Act carry on from there. Weapon types are fixed when the battle starts, so the fixtures
 * restart it before anyone enters and load the fleet last.
 */
#include "client/battle/unit_fleet.h"
#include "client/battle/weapons.h"
#include "common/math/cmath.h"
#include "common/text/text_table.h"
#include "tests/client/battle/battle_fixture.h"

namespace skarn::client {

namespace {

namespace protocol = skarn::protocol;
namespace weapon = skarn::protocol::weapon;

class WeaponTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        Prepare();
    }
    // Separate from SetUp so that derived fixtures can start the battle with other weapons first
    // and let the participants enter afterwards.
    void Prepare() {
        Enter(0);
        Enter(1);
        Enter(5);
        Enter(6);
    }
    // The local fleet 0 at (1000, 1000) facing +x, fully loaded.
    CUnitFleetMe& OwnFleet(int en = 500) {
        Place(0, 0, 1000, 1000);
        CUnitFleetMe& fleet = *Me().Fleet(0);
        // The default stock is looked up by weapon type, so the same helper loads whichever pair
        // the fixture has chosen.
        Me().LoadFleet(0, true, en, kDefaultWeaponTable[battle().weapon1Type],
                       kDefaultWeaponTable[battle().weapon2Type]);
        return fleet;
    }
    // A visible enemy fleet straight ahead of the own fleet.
    CUnit& EnemyAhead(int participant, int slot, int distance) {
        CUnit& enemy = Place(participant, slot, 1000 + distance, 1000);
        // Set by hand because no sighting pass runs here, and a beam drops a target that is not
        // visible.
        enemy.visible = true;
        return enemy;
    }
};

TEST_F(WeaponTest, BeamNeedsEnAboveItsCost) {
    // A shot costs 18, and EN must be above that: 18 is refused, while 19 fires and leaves 1.
    CUnitFleetMe& fleet = OwnFleet(18);
    EnemyAhead(5, 0, 100);
    Me().TargetUnit(0, 0, 5, 0);
    EXPECT_TRUE(net.sent.empty());
    // The weapon stays selected with its target, which is why the call to Act below can fire
    // without a new order.
    EXPECT_EQ(fleet.selectedWeapon, 0);
    fleet.en = 19;
    fleet.Weapon(0)->Act(true);
    EXPECT_EQ(net.Opcodes(), "ed");
    EXPECT_EQ(net.Effects()[0].kind, 'l');
    EXPECT_EQ(net.Attacks()[0].weaponType, 0);
    EXPECT_EQ(net.Attacks()[0].targetOwner, 5);
    EXPECT_EQ(fleet.en, 1);
}

TEST_F(WeaponTest, BeamInPositionFiresEvery30FramesWhileEnLasts) {
    CUnitFleetMe& fleet = OwnFleet(60);
    EnemyAhead(5, 0, 100);
    Me().TargetUnit(0, 0, 5, 0);
    std::vector<int> shotFrames = {0};
    for (int frame = 1; frame <= 200; ++frame) {
        const size_t before = net.sent.size();
        fleet.Weapon(0)->Act(true);
        if (net.sent.size() != before) {
            shotFrames.push_back(frame);
        }
    }
    // The order itself fires the first shot. EN runs 60, 42, 24, 6, and at frame 90 the remaining
    // 6 no longer covers a shot.
    EXPECT_EQ(shotFrames, (std::vector<int>{0, 30, 60}));
    EXPECT_EQ(fleet.en, 6);
}

TEST_F(WeaponTest, SameTargetWhileCoolingDownChangesNothingAnotherRestarts) {
    CUnitFleetMe& fleet = OwnFleet();
    EnemyAhead(5, 0, 100);
    CUnit& far = EnemyAhead(6, 0, 1000);
    Me().TargetUnit(0, 0, 5, 0);
    ASSERT_EQ(net.Attacks().size(), 1u);
    net.Clear();
    // Repeating the order must not restart the weapon, or clicking quickly would get round the
    // 30-frame pause.
    Me().TargetUnit(0, 0, 5, 0);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_TRUE(fleet.Weapon(0)->done);
    Me().TargetUnit(0, 0, 6, 0);
    ASSERT_EQ(net.Courses().size(), 1u);
    EXPECT_EQ(net.Courses()[0].speedFactor, 5);
    // The new target stands at 2000, so the course ends at 1848.
    EXPECT_EQ(net.Courses()[0].destinationX, far.x - 152);  // 0.8 x 190 short
    EXPECT_FALSE(fleet.Weapon(0)->done);
    EXPECT_EQ(fleet.Weapon(0)->targetA, 6);
}

TEST_F(WeaponTest, BeamForgetsATargetThatIsNoLongerVisible) {
    CUnitFleetMe& fleet = OwnFleet();
    CUnit& enemy = EnemyAhead(5, 0, 100);
    enemy.visible = false;
    // The target is 100 units away and well in range, so only its hidden state stops the shot.
    Me().TargetUnit(0, 0, 5, 0);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_FALSE(fleet.Weapon(0)->HasTarget());
}

TEST_F(WeaponTest, BeamRefusesTheOwnTeam) {
    CUnitFleetMe& fleet = OwnFleet();
    EnemyAhead(1, 0, 100);
    Me().TargetUnit(0, 0, 1, 0);
    EXPECT_TRUE(net.sent.empty());
    // A target of the own team is refused before the weapon is selected, unlike one that is merely
    // out of reach.
    EXPECT_EQ(fleet.selectedWeapon, -1);
}

TEST_F(WeaponTest, ShotsLeftAndInfinity) {
    int en = 100;
    struct Case {
        bool ammunition;
        int value;
        int expected;
    };
    // For ammunition weapons the value is the stock, and 255 means unlimited, reported as -1. For
    // the others it is the EN cost of a shot: 100 / 18 gives 5, and a cost of 0 is unlimited,
    // which also avoids dividing by zero.
    const Case cases[] = {{true, 255, -1}, {true, 7, 7}, {true, 0, 0}, {false, 0, -1}, {false, 18, 5}};
    for (const Case& c : cases) {
        CWpnBomb bomb(&en);
        CWpnLaser laser(c.value, &en);
        // The cast gives both branches the common base type; the two weapon classes would not
        // convert to each other.
        CWeapon& w = c.ammunition ? static_cast<CWeapon&>(bomb) : laser;
        w.value = c.value;
        EXPECT_EQ(w.ShotsLeft(), c.expected) << c.ammunition << " " << c.value;
    }
    CWpnRailgun unlimited(&en);
    unlimited.AddAmmo(255, 255);
    // Consuming from 255 leaves 255, so an unlimited stock does not turn into a finite 254.
    unlimited.Consume(1);
    EXPECT_EQ(unlimited.value, 255);
    unlimited.value = 1;
    // Taking 3 from a stock of 1 stops at 0 and does not go negative.
    unlimited.Consume(3);
    EXPECT_EQ(unlimited.value, 0);
    EXPECT_EQ(ShotsLeftText(-1), skarn::text::kInfinity.Cp932());
    EXPECT_EQ(ShotsLeftText(-1), "\x81\x87");
    // Numbers are padded to two characters, the width of the infinity text.
    EXPECT_EQ(ShotsLeftText(5), " 5");
}

TEST_F(WeaponTest, RailgunWithUnlimitedAmmunitionNeverRunsOut) {
    // The battle's table and the fleet's own stock are both set to 255, so the limit and the
    // present value agree.
    battle().weaponTable[weapon::kRailgun] = 255;
    CUnitFleetMe& fleet = OwnFleet();
    fleet.Weapon(1)->value = 255;
    EnemyAhead(5, 0, 300);
    Me().TargetUnit(1, 0, 5, 0);
    EXPECT_EQ(net.Effects().size(), 1u);
    EXPECT_EQ(net.Effects()[0].kind, 'r');
    EXPECT_EQ(net.Attacks()[0].weaponType, 1);
    EXPECT_EQ(fleet.Weapon(1)->value, 255);
}

class MissileWeaponTest : public WeaponTest {
protected:
    void SetUp() override {
        // The base fixture is called directly, not WeaponTest::SetUp, so participants enter once,
        // after the battle has been restarted with these weapons.
        BattleFixture::SetUp();
        StartBattle(weapon::kMissile, weapon::kBomb);
        Prepare();
    }
};

TEST_F(MissileWeaponTest, MissileLaunchesAtOnceWhateverTheDistance) {
    CUnitFleetMe& fleet = OwnFleet();
    fleet.heading = 777;
    EnemyAhead(5, 2, 2000);
    Me().TargetUnit(0, 0, 5, 2);
    EXPECT_EQ(net.Opcodes(), "um");
    EXPECT_EQ(net.Creates()[0].newUnit, 40);
    const protocol::Course course = net.Courses()[0];
    EXPECT_EQ(course.unit, 40);
    EXPECT_EQ(course.heading, 777);
    // For a missile the destination fields name the target, participant 5 and slot 2, and are not
    // coordinates; factor 1 marks this use.
    EXPECT_EQ(course.destinationX, 5);
    EXPECT_EQ(course.destinationY, 2);
    EXPECT_EQ(course.speedFactor, 1);
    // One of 20 missiles is spent and the weapon is deselected, because a homing missile needs no
    // further action from its fleet.
    EXPECT_EQ(fleet.Weapon(0)->value, 19);
    EXPECT_EQ(fleet.selectedWeapon, -1);
}

TEST_F(MissileWeaponTest, OccupiedMissileSlotRefusesMissileAndBomb) {
    CUnitFleetMe& fleet = OwnFleet();
    EnemyAhead(5, 0, 300);
    // Slot 40 is where fleet 0 launches from, for missiles and bombs alike. While it is taken,
    // neither weapon fires or loses stock, and none stays selected.
    Place(0, 40, 1100, 1100);
    Me().TargetUnit(0, 0, 5, 0);
    Me().CommandAt(1, 0, 1200, 1000);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(fleet.selectedWeapon, -1);
    EXPECT_EQ(fleet.Weapon(0)->value, 20);
}

TEST_F(MissileWeaponTest, BombApproachesThenDropsAtThePoint) {
    CUnitFleetMe& fleet = OwnFleet();
    Me().CommandAt(1, 0, 2000, 1000);
    EXPECT_EQ(fleet.selectedWeapon, 1);
    ASSERT_EQ(net.Courses().size(), 1u);
    EXPECT_EQ(net.Courses()[0].destinationX, 2000 - 384);
    net.Clear();
    // The fleet is put 300 units from the point instead of flying there, closer than the 384 at
    // which the approach ends, so the next call drops the bomb.
    fleet.x = 1700;
    fleet.Weapon(1)->Act(true);
    EXPECT_EQ(net.Opcodes(), "um");
    EXPECT_EQ(net.Creates()[0].count, 1);
    EXPECT_EQ(net.Courses()[0].unit, 40);
    EXPECT_EQ(net.Courses()[0].destinationX, 2000);
    // Factor 0 marks the destination as a point on the field, where a homing missile would have 1.
    EXPECT_EQ(net.Courses()[0].speedFactor, 0);
    EXPECT_EQ(fleet.Weapon(1)->value, 13);
}

class SupplyWeaponTest : public WeaponTest {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        StartBattle(weapon::kSupply, weapon::kRailgun);
        Prepare();
    }
};

TEST_F(SupplyWeaponTest, SupplyRefusesEnemiesSearchersAndMissiles) {
    CUnitFleetMe& fleet = OwnFleet();
    Place(5, 0, 1010, 1000);
    Place(1, 20, 1010, 1000);
    Place(1, 40, 1010, 1000);
    // The refused units stand 10 units away, so distance is not what rules them out. The friend's
    // fleet is 500 away and gets an approach course.
    Place(1, 3, 1500, 1000);
    const struct {
        int participant;
        int slot;
        bool accepted;
    } cases[] = {{5, 0, false}, {1, 20, false}, {1, 40, false}, {1, 3, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(fleet.Weapon(0)->AimAtUnit(0, c.participant, c.slot), c.accepted)
            << c.participant << c.slot;
    }
    ASSERT_EQ(net.Courses().size(), 1u);
    EXPECT_EQ(net.Courses()[0].destinationX, 1500 - 12);  // 0.4 x 32 short
}

TEST_F(SupplyWeaponTest, SupplyInPositionSendsEffectAndRequest) {
    CUnitFleetMe& fleet = OwnFleet();
    Place(1, 3, 1020, 1000);
    // False here does not mean refusal: the fleet is already within range 32, so the supply is
    // sent at once and no aim remains to be followed.
    EXPECT_FALSE(fleet.Weapon(0)->AimAtUnit(0, 1, 3));
    EXPECT_EQ(net.Opcodes(), "ep");
    EXPECT_EQ(net.Effects()[0].kind, 'p');
    // The effect names the receiving fleet, not the one that supplies it.
    EXPECT_EQ(net.Effects()[0].owner, 1);
    EXPECT_EQ(net.Effects()[0].unit, 3);
    EXPECT_EQ(fleet.Weapon(0)->value, 15);
}

TEST_F(SupplyWeaponTest, FleetWithASupplyDeviceGetsOnlyTheOtherWeaponsAmmunition) {
    CUnitFleetMe& fleet = OwnFleet(100);
    fleet.Weapon(0)->value = 3;
    fleet.Weapon(1)->value = 50;
    // With false the supply device's 7 is left out and stays at 3; the railgun gets 50 + 9 = 59
    // and EN becomes 130.
    Me().LoadFleet(0, false, 30, 7, 9);
    EXPECT_EQ(fleet.Weapon(0)->value, 3);
    EXPECT_EQ(fleet.Weapon(1)->value, 59);
    EXPECT_EQ(fleet.en, 130);
    // 59 + 200 and 130 + 1000 exceed the limits and stop at 120 and 500.
    Me().LoadFleet(0, false, 1000, 0, 200);
    EXPECT_EQ(fleet.Weapon(1)->value, 120);
    EXPECT_EQ(fleet.en, 500);
    // With true the supply device is loaded as well: 3 + 7 = 10.
    Me().LoadFleet(0, true, 0, 7, 0);
    EXPECT_EQ(fleet.Weapon(0)->value, 10);
}

class EcmWeaponTest : public WeaponTest {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        StartBattle(weapon::kEcm, weapon::kBeam);
        Prepare();
    }
};

TEST_F(EcmWeaponTest, EcmRemovesEnemySearchersMissilesAndBombsWithin160) {
    CUnitFleetMe& fleet = OwnFleet(300);
    Place(5, 20, 1160, 1000);  // enemy searcher at 160
    Place(5, 41, 1000, 900);   // enemy missile
    Place(6, 45, 900, 1100);   // enemy bomb
    Place(5, 0, 1050, 1000);   // enemy fleet: never
    Place(1, 21, 1010, 1000);  // a friend's searcher: never
    Place(6, 22, 1161, 1000);  // enemy searcher just outside
    // The circle lies around the fleet, not around the point given: measured from 1005, the
    // searcher at 1161 would be only 156 away and would be hit too.
    Me().CommandAt(0, 0, 1005, 1000);
    EXPECT_EQ(net.Opcodes(), "eddd");
    EXPECT_EQ(net.Effects()[0].kind, 'e');
    EXPECT_EQ(net.Effects()[0].unit, 0);
    const auto attacks = net.Attacks();
    // Requests follow participant and then slot. The bomb is about 141 units away, and the
    // searcher at exactly 160 is still included.
    const int expected[3][2] = {{5, 20}, {5, 41}, {6, 45}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(attacks[i].weaponType, 4);
        EXPECT_EQ(attacks[i].targetOwner, expected[i][0]);
        EXPECT_EQ(attacks[i].targetUnit, expected[i][1]);
    }
    // One use costs 220 EN, whatever the number of units removed.
    EXPECT_EQ(fleet.en, 80);
    EXPECT_TRUE(fleet.Weapon(0)->done);
}

TEST_F(EcmWeaponTest, EcmGivesUpWithoutEnoughEn) {
    // EN has to be above the cost, so exactly 220 is not enough. The weapon is marked done, so it
    // does not wait for EN to recover.
    CUnitFleetMe& fleet = OwnFleet(220);
    Me().CommandAt(0, 0, 1005, 1000);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_TRUE(fleet.Weapon(0)->done);
    EXPECT_EQ(fleet.en, 220);
}

class OrderTest : public WeaponTest {};

TEST_F(OrderTest, LaunchSearcherPlainOrAsEscortWithShift) {
    OwnFleet();
    Place(0, 20, 100, 100);
    Me().CommandAt(2, 0, 1500, 1200);
    battle().orders.leftShift = true;
    Me().CommandAt(2, 0, 1500, 1200);
    const auto creates = net.Creates();
    ASSERT_EQ(creates.size(), 2u);
    // Slot 20 is taken, so the next free searcher slot is used.
    EXPECT_EQ(creates[0].newUnit, 21);
    EXPECT_EQ(creates[0].count, 1);
    // The count carries the role: 1 is a plain searcher, and 2 plus the fleet's slot makes an
    // escort, here 2 + 0.
    EXPECT_EQ(creates[1].count, 2);
    const auto courses = net.Courses();
    EXPECT_EQ(courses[0].unit, 21);
    EXPECT_EQ(courses[0].x, 1000);
    EXPECT_EQ(courses[0].heading, 0);
    EXPECT_EQ(courses[0].destinationX, 1500);
    EXPECT_EQ(courses[0].speedFactor, 5);
}

TEST_F(OrderTest, MovesWithAndWithoutShift) {
    CUnitFleetMe& fleet = OwnFleet();
    fleet.heading = 300;
    EnemyAhead(5, 0, 1000);
    const struct {
        int mode;
        bool shift;
        int factor;
        bool weaponKept;
    } cases[] = {{4, false, 1, false}, {8, false, 5, false}, {4, true, -1, true}, {6, true, -3, true}};
    for (const auto& c : cases) {
        net.Clear();
        // Target and done flag are reset so that the order below counts as new in each round.
        fleet.Weapon(0)->ClearTarget();
        fleet.Weapon(0)->done = false;
        Me().TargetUnit(0, 0, 5, 0);
        battle().orders.leftShift = c.shift;
        // The enemy is 1000 units away, so targeting it has already sent an approach course, which
        // must not be counted with the move.
        net.Clear();
        Me().CommandAt(c.mode, 0, 200, 300);
        ASSERT_EQ(net.Courses().size(), 1u);
        EXPECT_EQ(net.Courses()[0].speedFactor, c.factor) << c.mode;
        EXPECT_EQ(net.Courses()[0].heading, 300);
        EXPECT_EQ(fleet.Weapon(0)->HasTarget(), c.weaponKept) << c.mode;
        EXPECT_EQ(fleet.selectedWeapon, c.weaponKept ? 0 : -1) << c.mode;
    }
}

TEST_F(OrderTest, RecallOnlyTheOwnSearchers) {
    OwnFleet();
    Place(0, 23, 500, 500);
    Me().TargetUnit(3, 0, 0, 23);
    // Slot 5 is a fleet and the next order names another participant, so both are ignored.
    Me().TargetUnit(3, 0, 0, 5);
    Me().TargetUnit(3, 0, 5, 23);
    ASSERT_EQ(net.Attacks().size(), 1u);
    const protocol::Attack recall = net.Attacks()[0];
    // A recall is sent as an attack of type 255 in which the searcher is both attacker and target.
    EXPECT_EQ(recall.weaponType, 255);
    EXPECT_EQ(recall.attackingUnit, 23);
    EXPECT_EQ(recall.targetOwner, 0);
    EXPECT_EQ(recall.targetUnit, 23);
}

TEST_F(OrderTest, NothingHappensWithoutTheSelectedFleet) {
    // Only the enemy is placed; fleet 0 does not exist, so aiming, moving and launching are all
    // dropped.
    EnemyAhead(5, 0, 100);
    Me().TargetUnit(0, 0, 5, 0);
    Me().CommandAt(4, 0, 100, 100);
    Me().CommandAt(2, 0, 100, 100);
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(OrderTest, StandingFleetGainsEnEveryFiveFrames) {
    CUnitFleetMe& fleet = OwnFleet(10);
    for (int i = 0; i < 50; ++i) {
        Frame();
    }
    // 50 frames give 50 / 5 = 10 EN on top of the first 10.
    EXPECT_EQ(fleet.en, 20);
    // This course begins with a quarter turn that lasts longer than the 20 frames run here, so a
    // fleet turning on the spot gains nothing either.
    fleet.SetCourse(1000, 1000, 0, 1000, 2000, 1);
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    EXPECT_EQ(fleet.en, 20);
}

}  // namespace

}  // namespace skarn::client
