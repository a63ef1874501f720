/*
 * Drives homing missiles and bombs frame by frame and checks both their flight and the messages
 * they cause. Slot 40 serves for both weapons: a course with factor 1 carries a target's
 * participant and slot, while one with factor 0 carries a point to fly to. Participant 0 is the
 * local player, so its missiles report hits and their own end, whereas those of other participants
 * are copies that only move.
 */
#include "client/battle/unit_missile.h"
#include "common/math/cmath.h"
#include "tests/client/battle/battle_fixture.h"

namespace skarn::client {

namespace {

namespace protocol = skarn::protocol;

class MissileTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        Enter(0);
        Enter(5);
    }
    // A homing missile of a participant in slot 40, launched from (x, y) at (participant, slot).
    CUnitMissile& Launch(int owner, int x, int y, int targetParticipant, int targetSlot) {
        Player(owner).SpawnUnit(40, 100);
        auto& missile = static_cast<CUnitMissile&>(*Player(owner).Unit(40));
        missile.SetCourse(x, y, 0, targetParticipant, targetSlot, 1);
        return missile;
    }
    // Weapon type 2, fired by unit 40 at participant 0's unit 40: a missile reports its own end as
    // an attack on itself.
    static protocol::Attack SelfDestruction() { return {2, 40, 0, 40}; }
};

bool SameAttack(const protocol::Attack& a, const protocol::Attack& b) {
    return a.weaponType == b.weaponType && a.attackingUnit == b.attackingUnit &&
           a.targetOwner == b.targetOwner && a.targetUnit == b.targetUnit;
}

TEST_F(MissileTest, TargetStraightAheadStillTurnsBy54AndBack) {
    Place(0, 0, 1500, 100);
    CUnitMissile& missile = Launch(5, 100, 100, 0, 0);
    // The first frame turns by a full 54 although the bearing is already 0, and the rate then
    // changes sign, so the heading swings around the bearing instead of settling on it.
    Frame();
    EXPECT_EQ(missile.heading, 54);
    EXPECT_EQ(missile.turnRate, -54);
    Frame();
    EXPECT_LT(missile.heading, 54);
    EXPECT_EQ(missile.x, 103);  // two steps of 2 units, nearly along +x
}

TEST_F(MissileTest, OwnMissileLivesFor900Frames) {
    // The target is about 6600 units away, while 900 frames at 2 units cover only 1800, so the
    // missile's life ends well before it could hit.
    Place(5, 0, 3100, 6000);
    Launch(0, 100, 100, 5, 0);
    for (int i = 0; i < 900; ++i) {
        Frame();
    }
    EXPECT_TRUE(net.Attacks().empty());
    // Frame 901 ends the missile, and the frame after it shows that the request is not repeated.
    Frame();
    ASSERT_EQ(net.Attacks().size(), 1u);
    EXPECT_TRUE(SameAttack(net.Attacks()[0], SelfDestruction()));
    Frame();
    EXPECT_EQ(net.Attacks().size(), 1u);
}

TEST_F(MissileTest, HitWithin16SendsTheEffectTheHitAndTheSelfDestruction) {
    // The target stands 10 units from the launch point, inside the hit distance of 16, so the
    // first frame already hits.
    Place(5, 3, 510, 500);
    CUnitMissile& missile = Launch(0, 500, 500, 5, 3);
    Frame();
    // One effect comes first, then two attacks: the hit on the target and, last, the missile's
    // request against itself.
    EXPECT_EQ(net.Opcodes(), "edd");
    ASSERT_EQ(net.Effects().size(), 1u);
    const protocol::Effect effect = net.Effects()[0];
    EXPECT_EQ(effect.kind, 'm');
    EXPECT_EQ(effect.owner, 0);
    EXPECT_EQ(effect.unit, 40);
    ASSERT_EQ(net.Attacks().size(), 2u);
    EXPECT_TRUE(SameAttack(net.Attacks()[0], {2, 40, 5, 3}));
    EXPECT_TRUE(SameAttack(net.Attacks()[1], SelfDestruction()));
    // Disarmed: it sends nothing more and stops where it is until the server removes it.
    const int x = missile.x;
    Frame();
    EXPECT_EQ(net.sent.size(), 3u);
    EXPECT_EQ(missile.x, x);
}

TEST_F(MissileTest, VanishedTargetMakesTheOwnerSelfDestructWhileCopiesKeepSteering) {
    Enter(10);
    Place(5, 0, 2000, 2000);
    CUnitMissile& own = Launch(0, 100, 100, 5, 0);
    CUnitMissile& copy = Launch(10, 100, 100, 5, 0);
    Frame();
    // Both missiles have had one frame with a living target before it goes, so this covers losing
    // a target in flight rather than launching without one.
    Player(5).Unit(0)->Despawn();
    Frame();
    ASSERT_EQ(net.Attacks().size(), 1u);
    EXPECT_TRUE(SameAttack(net.Attacks()[0], SelfDestruction()));
    const int ownX = own.x;
    const int copyX = copy.x;
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    // The local missile stands still once it has sent its request; the copy sends nothing and
    // flies on.
    EXPECT_EQ(own.x, ownX);
    EXPECT_GT(copy.x, copyX);
    EXPECT_EQ(net.Attacks().size(), 1u);
}

TEST_F(MissileTest, TargetOutsideTheParticipantTableDoesNotMove) {
    // Participant indexes end at 20, so 21 names nobody, and the missile neither turns nor
    // advances.
    CUnitMissile& missile = Launch(5, 300, 300, 21, 0);
    Frame();
    EXPECT_EQ(missile.x, 300);
    EXPECT_EQ(missile.heading, 0);
}

TEST_F(MissileTest, BombBlastRequestsKind3OnEveryUnitWithin120AndThenOnItself) {
    Enter(1);
    battle().bases->SpawnUnit(2, 5000);
    // Distances from the blast at (600, 500): the base 110, the own fleet 40, the searcher 80, the
    // friend's fleet 119, and the two enemies 80 and 121.
    Place(20, 2, 600, 610);
    Place(0, 0, 560, 500);   // own fleet
    Place(0, 25, 600, 420);  // own searcher
    Place(1, 4, 600, 619);   // a friend's fleet
    Place(5, 0, 680, 500);   // an enemy within 120
    Place(5, 1, 721, 500);   // an enemy just outside
    Player(0).SpawnUnit(40, 100);
    CUnit& bomb = *Player(0).Unit(40);
    bomb.SetCourse(400, 500, 0, 600, 500, 0);
    // 200 units at speed 280 take 200 * 4200 / 280 = 3000 ms, or 188 frames of 16 ms, so the limit
    // of 200 frames leaves a small margin.
    for (int i = 0; i < 200 && net.sent.empty(); ++i) {
        Frame();
    }
    ASSERT_EQ(net.Effects().size(), 1u);
    EXPECT_EQ(net.Effects()[0].kind, 'b');
    EXPECT_EQ(net.Effects()[0].unit, 40);
    EXPECT_EQ(bomb.x, 600);
    // Targets go by rising participant and slot, with the bases at index 20 after the players. The
    // bomb is left out of that sweep, although it lies at the centre, and is named once at the
    // end.
    const std::vector<protocol::Attack> expected = {{3, 40, 0, 0}, {3, 40, 0, 25}, {3, 40, 1, 4},
                                                    {3, 40, 5, 0}, {3, 40, 20, 2}, {3, 40, 0, 40}};
    const auto attacks = net.Attacks();
    ASSERT_EQ(attacks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(SameAttack(attacks[i], expected[i])) << i;
    }
    Frame();
    EXPECT_EQ(net.Attacks().size(), expected.size());
}

TEST_F(MissileTest, BombFliesStraightAt280) {
    Player(5).SpawnUnit(40, 100);
    CUnit& bomb = *Player(5).Unit(40);
    bomb.SetCourse(400, 500, 0, 680, 500, 0);
    // Factor 0 does not hold a bomb in place as it does a fleet; it flies the 280 units in 4200
    // ms.
    EXPECT_EQ(bomb.t1 - bomb.t0, 280 * 4200 / 280);
}

}  // namespace

}  // namespace skarn::client
