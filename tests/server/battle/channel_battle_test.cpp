/*
 * Drives CChannelBattle directly, without a server process or sockets. Encoded messages go into
 * HandleMessage, and a recording channel keeps what the battle sends, the number of refusals and
 * the unit records, so results can be checked as soon as a call returns. Time comes from a manual
 * clock that the tests advance themselves. A participant has to be added before its units are
 * placed, and bases have to be set up before they are attacked or repair anything. Tables of cases
 * pin the limits of damage, splitting, creation, reach and repair from both sides.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/protocol/messages.h"
#include "server/battle/channel_battle.h"
#include "tests/server/battle/battle_fixture.h"

namespace skarn::test {
using server::BattleRules;
using server::CChannelBattle;
using server::CUnitMissile;
using server::CUnitSearch;
namespace {

using protocol::Encode;

// An int, to compare with the int fields of the case tables. Being a constant that fits, it can
// still be used in braces for an 8-bit owner field without a cast.
constexpr int kBase = protocol::kBasesOwner;

BattleRules TwoTeamsWithBases() {
    BattleRules rules;
    // Team 2 has no name and so does not exist, and the leading star makes team 3 observers; that
    // leaves bases 0 and 1.
    rules.teamNames = {"Red", "Blue", "", "*Watch"};
    rules.maxEn = 500;
    // Indexed by weapon number: beam 18, railgun 10, missile 20, bomb 5, ECM 30. The supply tests
    // scale these values.
    rules.weaponSettings = {18, 10, 20, 5, 30, 3, 0, 0};
    rules.fortresses = true;
    return rules;
}

class ChannelBattleTest : public ::testing::Test {
protected:
    // Declaration order matters: the channel is built from the clock, and the battle from both, so
    // they must be constructed in this order.
    ManualClock clock;
    RecordingChannel channel{clock};
    CChannelBattle battle{channel, TwoTeamsWithBases(), clock};

    template <typename Message>
    void Receive(int sender, const Message& message) {
        // Goes through the wire encoding, so parsing is tested along with the handling.
        battle.HandleMessage(sender, Encode(message));
    }
    // Puts a fleet of the participant on the field, resting at (x, y) with the heading.
    void Place(int participant, int unit, int count, int x, int y, int heading = 0) {
        // The result of Member is dereferenced unchecked, so the participant must have been added
        // first. The unit takes its ATK, DEF and SPD from there.
        const BattleMember member = *channel.Member(participant);
        channel.Unit(participant, unit).Set(count, member.atk, member.def, member.spd);
        // Destination equals position and the speed is 0, so the unit stays put however far the
        // clock is advanced.
        channel.Unit(participant, unit).SetCourse(x, y, heading, x, y, 0);
    }
    void Attack(int sender, int weapon, int unit, int targetOwner, int targetUnit) {
        Receive(sender,
                protocol::Attack{static_cast<uint8_t>(weapon), static_cast<uint8_t>(unit),
                                 static_cast<uint8_t>(targetOwner), static_cast<uint8_t>(targetUnit)});
    }
    static Sent Count(int owner, int unit, int count) {
        return ToAll(protocol::UnitCount{static_cast<uint8_t>(owner), static_cast<uint8_t>(unit),
                                         static_cast<uint16_t>(count)});
    }
};

struct DamageCase {
    std::string name;
    int weapon;
    int attackerCount;
    // Set against the target's 32768: 0 meets it head-on (factor 1), 16384 from the side (1.5),
    // 32768 from behind (2).
    int attackerHeading;
    int targetOwner;  // 1: a fleet of participant 5 with DEF 25 heading 32768; 20: base 1
    int targetUnit;
    // With 0 no fleet is placed. The value is not used for a base, which brings its own 30000
    // ships.
    int targetCount;
    // The count that is sent, not the damage.
    int expected;
};

class AttackDamage : public ChannelBattleTest, public ::testing::WithParamInterface<DamageCase> {};

// The beam sum is (ATK + 10) * ships / 4300 + 12, here 174 + 12 = 186, times the direction factor
// and halved by DEF 25: 93 head-on, 139 from the side, 186 from behind. A single ship adds 50 /
// 4300 = 0, so 12 / 2 = 6 remain. ECM is halved as well, but the hits on a searcher, a missile and
// a base land whole, and a railgun hit on a missile counts 40 times.
TEST_P(AttackDamage, SendsTheTargetsNewCountToAll) {
    const DamageCase& hit = GetParam();
    channel.Add(0, 40, 0, 0);
    channel.Add(5, 0, 25, 0);
    battle.SetUpBases();
    Place(0, 3, hit.attackerCount, 1000, 1000, hit.attackerHeading);
    if (hit.targetOwner != kBase && hit.targetCount > 0) {
        // The fleet stands 200 away, which beam, railgun and ECM are all allowed to reach. Base 1
        // is more than 2000 away, yet the bomb still lands.
        Place(5, hit.targetUnit, hit.targetCount, 1200, 1000, 32768);
    }
    Attack(0, hit.weapon, 3, hit.targetOwner, hit.targetUnit);
    // Comparing the whole list shows that exactly one message goes out. An unknown weapon is
    // answered with the unchanged count, and a missing unit with 0, rather than with silence.
    EXPECT_EQ(channel.sent, std::vector<Sent>{Count(hit.targetOwner, hit.targetUnit, hit.expected)});
}

// ATK 40 and 15000 ships: beam 186, railgun 165, missile 541, bomb 392, ECM 202.
INSTANTIATE_TEST_SUITE_P(
    Weapons, AttackDamage,
    ::testing::Values(DamageCase{"BeamHeadOn", 0, 15000, 0, 5, 0, 10000, 10000 - 93},
                      DamageCase{"BeamFromBehind", 0, 15000, 32768, 5, 0, 10000, 10000 - 186},
                      DamageCase{"BeamFromTheSide", 0, 15000, 16384, 5, 0, 10000, 10000 - 139},
                      DamageCase{"RailgunOnMissile", 1, 15000, 0, 5, 40, 10000, 10000 - 165 * 40},
                      DamageCase{"MissileOnSearcher", 2, 15000, 0, 5, 20, 1000, 1000 - 541},
                      DamageCase{"BombOnBase", 3, 15000, 0, kBase, 1, 0, 30000 - 392},
                      DamageCase{"EcmHeadOn", 4, 15000, 0, 5, 0, 10000, 10000 - 101},
                      DamageCase{"NoWeapon", 255, 15000, 0, 5, 0, 10000, 10000},
                      DamageCase{"SmallFleetBeam", 0, 1, 0, 5, 0, 10000, 10000 - 6},
                      DamageCase{"Destroyed", 0, 15000, 32768, 5, 0, 186, 0},
                      DamageCase{"MissingTargetUnit", 0, 15000, 0, 5, 7, 0, 0}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST_F(ChannelBattleTest, SelfAttackAnswersZeroAndKeepsTheRecord) {
    channel.Add(0, 40, 0, 0);
    channel.Add(5, 0, 25, 0);
    Place(0, 2, 15000, 1000, 1000, 32768);
    Place(0, 3, 15000, 1000, 1000, 32768);
    Attack(0, 0, 2, 0, 2);
    EXPECT_EQ(channel.sent, std::vector<Sent>{Count(0, 2, 0)});
    // The zero just sent is not written back; the unit keeps its ships on the server.
    EXPECT_EQ(channel.Unit(0, 2).Count(), 15000);
    channel.sent.clear();
    Attack(0, 0, 3, 0, 2);  // own fleet of the same heading: from behind, DEF 0
    // 186 * 2 = 372 without DEF, taken from the full 15000, which confirms that the self-attack
    // left no trace.
    EXPECT_EQ(channel.sent, std::vector<Sent>{Count(0, 2, 15000 - 372)});
}

TEST_F(ChannelBattleTest, AttacksThatNameNothingAreIgnored) {
    channel.Add(0, 40, 0, 0);
    channel.Add(5, 0, 25, 0);
    // Both fleets stand on the same spot, so distance cannot be the reason why an attack below has
    // no effect.
    Place(0, 3, 15000, 1000, 1000);
    Place(5, 0, 10000, 1000, 1000);
    Attack(0, 0, 4, 5, 0);                                        // the attacking unit does not exist
    Attack(0, 0, 60, 5, 0);                                       // attacking unit out of range
    Attack(0, 0, 3, 6, 0);                                        // nobody at place 6
    Attack(0, 0, 3, 21, 0);                                       // no such owner
    Attack(0, 0, 3, 5, 60);                                       // unit out of range
    Attack(0, 0, 3, kBase, 4);                                    // bases are 0..3
    Attack(7, 0, 3, 5, 0);                                        // the sender has no place
    battle.HandleMessage(0, std::vector<uint8_t>{'d', 0, 3, 5});  // short
    EXPECT_TRUE(channel.sent.empty());
    EXPECT_EQ(channel.Unit(5, 0).Count(), 10000);
}

struct SplitCase {
    std::string name;
    // A request below 100 is raised to 100 before the limits are checked.
    int sourceCount;
    int asked;
    int created;  // 0: refused
};

class FleetSplit : public ChannelBattleTest, public ::testing::WithParamInterface<SplitCase> {};

// The source must keep more than 100 ships. 201 - 100 = 101 is enough, while 1000 - 900 = 100 is
// refused, and so is 150 asked for 50, since raising that to 100 would leave 50.
TEST_P(FleetSplit, CreatesAtLeastAHundredAndLeavesMoreThanAHundred) {
    const SplitCase& split = GetParam();
    channel.Add(2, 10, 20, 30);
    Place(2, 0, split.sourceCount, 1000, 1000);
    Receive(2, protocol::CreateUnit{0, 4, static_cast<uint16_t>(split.asked)});
    if (split.created == 0) {
        EXPECT_TRUE(channel.sent.empty());
        // A refusal has to leave the new slot empty as well as send nothing.
        EXPECT_FALSE(channel.Unit(2, 4).Exists());
        return;
    }
    const std::vector<Sent> expected{ToAll(protocol::UnitCreated{2, 4, static_cast<uint16_t>(split.created)}),
                                     Count(2, 0, split.sourceCount - split.created)};
    EXPECT_EQ(channel.sent, expected);
    EXPECT_EQ(channel.Unit(2, 4).Count(), split.created);
    // The new fleet carries the participant's ATK, so it can fight at once without a further
    // message.
    EXPECT_EQ(channel.Unit(2, 4).Atk(), 10);
}

INSTANTIATE_TEST_SUITE_P(Splits, FleetSplit,
                         ::testing::Values(SplitCase{"FiftyMakesHundred", 15000, 50, 100},
                                           SplitCase{"FromHundredFiftyRefused", 150, 50, 0},
                                           SplitCase{"JustEnough", 201, 100, 100},
                                           SplitCase{"JustTooMuch", 1000, 900, 0},
                                           SplitCase{"Large", 15000, 7000, 7000}),
                         [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST_F(ChannelBattleTest, SearchersAndMissilesAreCreated) {
    channel.Add(2, 10, 20, 30);
    Place(2, 1, 4321, 1000, 1000);
    Receive(2, protocol::CreateUnit{1, 25, 1});  // a searcher that escorts nobody
    Receive(2, protocol::CreateUnit{1, 26, 3});  // one that escorts fleet 1
    Receive(2, protocol::CreateUnit{1, 41, 0});  // a missile takes the source's count
    Receive(2, protocol::CreateUnit{1, 60, 5});  // out of range
    const std::vector<Sent> expected{ToAll(protocol::UnitCreated{2, 25, 1}),
                                     ToAll(protocol::UnitCreated{2, 26, 3}),
                                     ToAll(protocol::UnitCreated{2, 41, 4321})};
    EXPECT_EQ(channel.sent, expected);
    // Neither searchers nor the missile take ships from the source. The missile gets a copy of its
    // count, which is why both show 4321.
    EXPECT_EQ(channel.Unit(2, 1).Count(), 4321);
    EXPECT_EQ(channel.Unit(2, 41).Count(), 4321);
    // An index out of range, like the 60 above, is dropped without being counted as a refusal.
    EXPECT_EQ(channel.refusals, 0);
}

// What the real client sends beside what it never can: the real one is created, the other refused
// and counted.
struct CreationCase {
    std::string name;
    int source;
    int newUnit;
    // Read according to the slot: ships for a fleet; for a searcher 1 for no escort or the
    // source's number plus 2; for a missile slot 0 for a missile or 1 for a bomb.
    int value;
    bool created;
};

class UnitCreation : public ChannelBattleTest, public ::testing::WithParamInterface<CreationCase> {};

// Source 1 may escort with 1 + 2 = 3 but not with 4, and its missile slot is 40 + 1 = 41, so 45 is
// refused. Source 9 asks for its proper slot 49 and fails because the fleet does not exist.
TEST_P(UnitCreation, OnlyWhatTheClientCanSendIsCreated) {
    const CreationCase& creation = GetParam();
    channel.Add(2, 10, 20, 30);
    Place(2, 1, 4321, 1000, 1000);
    // Searcher 21 exists, so the case that names it as source is refused for its kind and not for
    // being absent.
    Place(2, 21, 1, 1000, 1000);
    Receive(
        2, protocol::CreateUnit{static_cast<uint8_t>(creation.source), static_cast<uint8_t>(creation.newUnit),
                                static_cast<uint16_t>(creation.value)});
    EXPECT_EQ(channel.Unit(2, creation.newUnit).Exists(), creation.created);
    // Exactly one refusal also shows that a bad request is not counted twice on its way through
    // the checks.
    EXPECT_EQ(channel.refusals, creation.created ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Creations, UnitCreation,
                         ::testing::Values(CreationCase{"Split", 1, 4, 100, true},
                                           CreationCase{"SplitFromNothing", 9, 4, 100, false},
                                           CreationCase{"PlainSearcher", 1, 25, 1, true},
                                           CreationCase{"EscortSearcher", 1, 25, 3, true},
                                           CreationCase{"SearcherFromNothing", 9, 25, 1, false},
                                           CreationCase{"SearcherOfManyShips", 1, 25, 65535, false},
                                           CreationCase{"SearcherEscortingAnother", 1, 25, 4, false},
                                           CreationCase{"SearcherFromASearcher", 21, 25, 1, false},
                                           CreationCase{"Missile", 1, 41, 0, true},
                                           CreationCase{"Bomb", 1, 41, 1, true},
                                           CreationCase{"MissileFromNothing", 9, 49, 0, false},
                                           CreationCase{"MissileInAnotherSlot", 1, 45, 0, false},
                                           CreationCase{"MissileWithAValue", 1, 41, 7, false}),
                         [](const ::testing::TestParamInfo<CreationCase>& info) { return info.param.name; });

// A beam, railgun or ECM from beyond its reach plus the latency allowance (313) is refused.
struct ReachCase {
    std::string name;
    int weapon;
    int attackerUnit;  // 3: a fleet; 23: a searcher
    // The limit itself still hits: beam 190 + 313 = 503, railgun 320 + 313 = 633, ECM 160 + 313 =
    // 473. One step further is refused.
    int distance;      // from the attacker to the target fleet, along x
    bool hits;
};

class AttackReach : public ChannelBattleTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(AttackReach, FarAttacksAreRefused) {
    const ReachCase& reach = GetParam();
    channel.Add(0, 40, 0, 0);
    channel.Add(5, 0, 25, 0);
    Place(0, reach.attackerUnit, 15000, 1000, 1000);
    Place(5, 0, 10000, 1000 + reach.distance, 1000);
    Attack(0, reach.weapon, reach.attackerUnit, 5, 0);
    // The size of the damage does not matter here, just whether the attack got through.
    EXPECT_EQ(channel.Unit(5, 0).Count() < 10000, reach.hits);
    // Unlike an attack that names nothing, one from too far away adds to the refusals.
    EXPECT_EQ(channel.refusals, reach.hits ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Attacks, AttackReach,
                         ::testing::Values(ReachCase{"BeamInRange", 0, 3, 190, true},
                                           ReachCase{"BeamWithinAllowance", 0, 3, 503, true},
                                           ReachCase{"BeamBeyond", 0, 3, 504, false},
                                           ReachCase{"RailgunWithinAllowance", 1, 3, 633, true},
                                           ReachCase{"RailgunBeyond", 1, 3, 634, false},
                                           ReachCase{"EcmWithinAllowance", 4, 3, 473, true},
                                           ReachCase{"EcmBeyond", 4, 3, 2000, false},
                                           ReachCase{"MissileIsNotChecked", 2, 3, 4000, true},
                                           ReachCase{"SearcherIsNotChecked", 0, 23, 4000, true}),
                         [](const ::testing::TestParamInfo<ReachCase>& info) { return info.param.name; });

TEST_F(ChannelBattleTest, SupplyGoesToTheTargetOnly) {
    channel.Add(0);
    BattleMember& target = channel.Add(1);
    target.weapon1 = protocol::weapon::kBeam;
    target.weapon2 = protocol::weapon::kMissile;
    Place(0, 2, 100, 1000, 1000);
    Place(1, 3, 200, 1000, 1000);
    Receive(0, protocol::SupplyRequest{2, 1, 3});
    // Everything scales with supplier over target, 100 / 200: EN 500 * 100 / 200 = 250, beam 18 to
    // 9 and missile 20 to 10.
    EXPECT_EQ(channel.sent, std::vector<Sent>{To(1, protocol::SupplyGrant{1, 3, 250, 9, 10})});
}

TEST_F(ChannelBattleTest, SupplyEnAndAmmunitionAreCapped) {
    channel.Add(0);
    BattleMember& target = channel.Add(1);
    target.weapon1 = protocol::weapon::kEcm;
    target.weapon2 = protocol::weapon::kBomb;
    // 65535 ships supplying 100 give a ratio of 655, enough to pass both the 16-bit EN field and
    // the 8-bit ammunition fields.
    Place(0, 2, 65535, 1000, 1000);
    Place(1, 3, 100, 1000, 1000);
    Receive(0, protocol::SupplyRequest{2, 1, 3});
    // 65535 * 500 / 100 = 327675 would wrap to 65531; 30 * 655 and 5 * 655 pass 255.
    EXPECT_EQ(channel.sent, std::vector<Sent>{To(1, protocol::SupplyGrant{1, 3, 65535, 255, 255})});
}

TEST_F(ChannelBattleTest, SupplyToNothingIsIgnored) {
    channel.Add(0);
    channel.Add(1);
    // The supplying fleet is real, so the first three requests fail on their target alone; the
    // last one fails on its own supplying unit, 60.
    Place(0, 2, 100, 1000, 1000);
    Receive(0, protocol::SupplyRequest{2, 1, 3});   // no unit 3
    Receive(0, protocol::SupplyRequest{2, 4, 0});   // nobody at place 4
    Receive(0, protocol::SupplyRequest{2, 20, 0});  // out of range
    Receive(0, protocol::SupplyRequest{60, 1, 0});
    EXPECT_TRUE(channel.sent.empty());
}

TEST_F(ChannelBattleTest, CourseIsModelledAndRelayedWithTheSender) {
    channel.Add(6, 0, 0, 0);
    channel.Unit(6, 1).Set(500, 0, 0, 0);
    // Owner 19 is wrong on purpose; the relayed copy has to carry the sender's place, 6.
    protocol::Course course{19, 1, 100, 100, 0, 1100, 100, 5};
    Receive(6, course);
    course.owner = 6;
    EXPECT_EQ(channel.sent, std::vector<Sent>{ToAll(course)});
    clock.AdvanceTicks(600);
    // The position is worked out from the clock: 600 ticks take x from 100 to 600, half the way to
    // 1100.
    EXPECT_EQ(channel.Unit(6, 1).CurrentX(), 600);
    channel.sent.clear();
    // Unit 60 is out of range, so the course is neither modelled nor relayed.
    Receive(6, protocol::Course{6, 60, 1, 1, 0, 1, 1, 0});
    EXPECT_TRUE(channel.sent.empty());
}

TEST_F(ChannelBattleTest, EffectIsRelayedUnchanged) {
    channel.Add(6);
    // Participants 3 and 9 are not in the channel and neither is the sender, yet the effect goes
    // out as it came. Unlike a course, it does not get the sender's place written in.
    const protocol::Effect effect{protocol::effect::kBeam, 3, 1, 9, 2};
    Receive(6, effect);
    EXPECT_EQ(channel.sent, std::vector<Sent>{ToAll(effect)});
}

TEST_F(ChannelBattleTest, SnapshotGoesToItsAddresseeWithTheSender) {
    channel.Add(6);
    channel.Add(11);
    protocol::UnitSnapshot snapshot{11, {{0, 15000, 3000, 200, 24576, 3000, 200, 0}}};
    Receive(6, snapshot);
    snapshot.participant = 6;
    EXPECT_EQ(channel.sent, std::vector<Sent>{To(11, snapshot)});
    channel.sent.clear();
    // Place 12 is valid but empty, while 20 lies beyond the participants; in both cases the
    // snapshot is dropped and not sent to anybody else.
    Receive(6, protocol::UnitSnapshot{12, {}});  // absent addressee
    Receive(6, protocol::UnitSnapshot{20, {}});
    EXPECT_TRUE(channel.sent.empty());
}

TEST_F(ChannelBattleTest, FlagshipPairIsOneSendAtTheTeamsStart) {
    channel.Add(7, 40, 30, 30);
    battle.MakeFlagship(7);
    // The level has to be set before MakeFlagship, which takes the ship count from it. Here the
    // result is 65535, the most the 16-bit count can carry.
    channel.Add(19, 1, 2, 3).level = 11;
    battle.MakeFlagship(19);
    ASSERT_EQ(channel.sent.size(), 2u);
    protocol::Bytes first = Encode(protocol::UnitCreated{7, 0, 15000});
    // Places go five to a team, so 7 starts at team 1's point and 19 at team 3's. Both messages
    // share one buffer, so creation and course cannot be separated by other traffic.
    protocol::AppendTo(first, protocol::Course{7, 0, 3000, 200, 24576, 3000, 200, 0});
    protocol::Bytes second = Encode(protocol::UnitCreated{19, 0, 65535});
    protocol::AppendTo(second, protocol::Course{19, 0, 200, 200, 8192, 200, 200, 0});
    // A receiver of -1 means everybody in the channel.
    EXPECT_EQ(channel.sent[0], (Sent{-1, first}));
    EXPECT_EQ(channel.sent[1], (Sent{-1, second}));
    EXPECT_EQ(first.size(), 21u);
    EXPECT_EQ(channel.Unit(7, 0).CurrentHeading(), 24576);
    EXPECT_EQ(channel.Unit(7, 0).Atk(), 40);
}

TEST_F(ChannelBattleTest, BasesOfPlayingTeamsAreSetUpAndListed) {
    channel.Add(4);
    battle.SetUpBases();
    EXPECT_TRUE(battle.Base(0).Exists());
    EXPECT_TRUE(battle.Base(1).Exists());
    EXPECT_FALSE(battle.Base(2).Exists()) << "no team";
    EXPECT_FALSE(battle.Base(3).Exists()) << "observers";
    // Damage first, so that the list must show the current 29000 and not the starting 30000.
    battle.Base(1).ApplyDamage(1000);
    battle.SendBasesTo(4);
    protocol::Bytes base0 = Encode(protocol::UnitCreated{kBase, 0, 30000});
    protocol::AppendTo(base0, protocol::Course{kBase, 0, 3000, 5880, 0, 3000, 5880, 0});
    protocol::Bytes base1 = Encode(protocol::UnitCreated{kBase, 1, 29000});
    protocol::AppendTo(base1, protocol::Course{kBase, 1, 3000, 200, 0, 3000, 200, 0});
    // One send per existing base, addressed to participant 4 alone.
    EXPECT_EQ(channel.sent, (std::vector<Sent>{{4, base0}, {4, base1}}));
    // Setting up again refills a damaged base.
    battle.SetUpBases();
    EXPECT_EQ(battle.Base(1).Count(), 30000);
}

TEST_F(ChannelBattleTest, DestroyAllSendsZeroForEveryExistingUnit) {
    channel.Add(3);
    Place(3, 0, 15000, 1000, 1000);
    Place(3, 21, 10, 1000, 1000);
    Place(3, 59, 400, 1000, 1000);
    battle.DestroyAll(3);
    // Units come in rising order and empty slots are passed over. In contrast to a self-attack,
    // the records are cleared too.
    EXPECT_EQ(channel.sent, (std::vector<Sent>{Count(3, 0, 0), Count(3, 21, 0), Count(3, 59, 0)}));
    EXPECT_FALSE(channel.Unit(3, 0).Exists());
    EXPECT_FALSE(channel.Unit(3, 59).Exists());
}

struct RepairCase {
    std::string name;
    std::vector<int> counts;   // fleets 0.. of participant 1 (team 0)
    // Subtracted from the base's y, so -59000 puts the fleet at 64880, which still fits a 16-bit
    // coordinate. The square of that distance, 3481000000, does not fit a signed 32-bit integer
    // and must not wrap into a small value.
    std::vector<int> offsets;  // their distance straight above the base
    int repairedUnit;          // -1: none
};

class BaseRepair : public ChannelBattleTest, public ::testing::WithParamInterface<RepairCase> {};

// A fleet is eligible up to a distance of 53, and of equally near ones the lowest number wins. The
// cap applies to the ships of the owner's fleets together: 14970 is still repaired to 15000, but
// 14940 + 31 = 14971 gets nothing, even though the 31 are out of reach.
TEST_P(BaseRepair, GivesThirtyShipsToTheNearestEligibleFleet) {
    const RepairCase& repair = GetParam();
    channel.Add(1);
    battle.SetUpBases();
    for (size_t unit = 0; unit < repair.counts.size(); ++unit) {
        Place(1, static_cast<int>(unit), repair.counts[unit], 3000, 5880 - repair.offsets[unit]);
    }
    battle.RepairTeam(0);
    if (repair.repairedUnit < 0) {
        EXPECT_TRUE(channel.sent.empty());
        return;
    }
    const int count = repair.counts[repair.repairedUnit] + 30;
    // A single message, so one call repairs one fleet even when several are in reach.
    EXPECT_EQ(channel.sent, std::vector<Sent>{Count(1, repair.repairedUnit, count)});
    EXPECT_EQ(channel.Unit(1, repair.repairedUnit).Count(), count);
}

INSTANTIATE_TEST_SUITE_P(Repairs, BaseRepair,
                         ::testing::Values(RepairCase{"At53", {1000}, {53}, 0},
                                           RepairCase{"At54None", {1000}, {54}, -1},
                                           RepairCase{"NearestWins", {1000, 1000, 1000}, {40, 10, 20}, 1},
                                           RepairCase{"TieFirstWins", {1000, 1000}, {10, 10}, 0},
                                           RepairCase{"OwnerAtCap", {14970}, {0}, 0},
                                           RepairCase{"FarBeyondTheFieldNone", {1000}, {-59000}, -1},
                                           RepairCase{"OwnerAboveCap", {14940, 31}, {0, 100}, -1}),
                         [](const ::testing::TestParamInfo<RepairCase>& info) { return info.param.name; });

TEST_F(ChannelBattleTest, RepairFollowsAMovingFleetAndSkipsOtherTeams) {
    channel.Add(1);
    channel.Add(5);
    battle.SetUpBases();
    Place(5, 0, 1000, 3000, 5880);  // team 1 next to base 0
    channel.Unit(1, 0).Set(1000, 0, 0, 0);
    // Starts 880 away from the base and ends right on it, so the same fleet is first out of reach
    // and later within it.
    channel.Unit(1, 0).SetCourse(3000, 5000, 16384, 3000, 5880, 5);
    battle.RepairTeam(0);
    // The fleet of participant 5 stands on base 0 and still gets nothing, because the base serves
    // its own team alone.
    EXPECT_TRUE(channel.sent.empty());
    // Far more time than the way needs; the fleet must rest at its destination and not run past
    // it.
    clock.AdvanceTicks(100000);
    battle.RepairTeam(0);
    EXPECT_EQ(channel.sent, std::vector<Sent>{Count(1, 0, 1030)});
    channel.sent.clear();
    battle.RepairTeam(3);  // observers have no base
    EXPECT_TRUE(channel.sent.empty());
}

TEST_F(ChannelBattleTest, WorkerStartsWithTheBasesAndStopsTwice) {
    battle.StartWorker();
    // No SetUpBases call comes before this, so the worker's start has to create the bases, and to
    // have done so by the time it returns.
    EXPECT_TRUE(battle.Base(0).Exists());
    battle.StopWorker();
    // A second stop must return normally although the worker has already ended.
    battle.StopWorker();
}

TEST(UnitSet, HoldsSixtyUnitsOfThreeKindsAndClearsThemAll) {
    ManualClock clock;
    CUnitSet units(clock);
    EXPECT_EQ(units.Find(-1), nullptr);
    EXPECT_EQ(units.Find(60), nullptr);
    // The cast tells the kinds apart by slot: 19 is still a fleet, 20 is the first searcher and 59
    // a missile.
    EXPECT_NE(dynamic_cast<CUnitSearch*>(units.Find(20)), nullptr);
    EXPECT_NE(dynamic_cast<CUnitMissile*>(units.Find(59)), nullptr);
    EXPECT_EQ(dynamic_cast<CUnitSearch*>(units.Find(19)), nullptr);
    units.Find(0)->Set(100, 0, 0, 0);
    units.Find(19)->Set(50, 0, 0, 0);
    units.Find(20)->Set(7, 0, 0, 0);
    // 100 + 50 from the first and the last fleet slot; the 7 of searcher 20 are left out.
    EXPECT_EQ(units.FleetTotal(), 150);
    units.ClearAll();
    EXPECT_EQ(units.FleetTotal(), 0);
    // Checked separately, because the total leaves searchers out and would be 0 even if this one
    // had survived.
    EXPECT_FALSE(units.Find(20)->Exists());
}

}  // namespace
}  // namespace skarn::test
