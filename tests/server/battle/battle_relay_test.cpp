/*
 * Runs a real server process and checks, byte for byte, which battle messages reach which client.
 * A test opens channel 0 through a lobby client, lets players enter one after another and, unless
 * the entry traffic is itself under test, drains that traffic with Settle. From then on the
 * clients' queues hold just what the test caused, so Next can be compared with an expected
 * encoding in exact order. Each client has its own queue, which is why a broadcast is read from
 * the players in turn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/protocol/messages.h"
#include "tests/support/server_process.h"
#include "tests/support/test_client.h"

namespace skarn::test {
namespace {

using protocol::Bytes;
using protocol::Encode;

// Stands in the owner field where a participant's place would be; the unit field then holds a base
// index of 0 to 3.
constexpr uint8_t kBases = protocol::kBasesOwner;

// Both ends know an entrant by its place and its own client.
struct Player {
    std::unique_ptr<TestClient> client;
    uint8_t place = 0;
};

// The damage sums below rest on these defaults: ATK 40 gives a beam of 186 at 15000 ships, and DEF
// 25 halves what comes in. Changing them means new expected counts.
struct Build {
    uint8_t atk = 40;
    uint8_t def = 25;
    uint8_t spd = 30;
    uint8_t weapon1 = protocol::weapon::kBeam;
    uint8_t weapon2 = protocol::weapon::kMissile;
};

class BattleRelayTest : public ::testing::Test {
protected:
    // Channel 0 with three playing teams and one observing team; with fortresses when asked.
    void CreateChannel(bool fortresses) {
        // Held by the fixture, so the connection that opened the channel lasts until the test
        // ends.
        lobbyGuest_ = std::make_unique<TestClient>(server_.Port());
        ASSERT_EQ(lobbyGuest_->Login("host"), 0);
        lobbyGuest_->Send(protocol::CreateChannel{.channel = 0,
                                                  .name = "Arena",
                                                  .teams = {"Red", "Blue", "Green", "*Watch"},
                                                  .password = "",
                                                  .maxEn = 500,
                                                  .weaponSettings = {18, 10, 20, 5, 30, 3, 0, 0},
                                                  .options = static_cast<uint16_t>(fortresses ? 1 : 0)});
        // Entrants use their own connections, so nothing but this wait puts their EnterChannel
        // behind the creation. A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(lobbyGuest_->WaitFor(protocol::ChannelInfo::kOpcode));
    }

    // Logs in and enters team `team` of channel 0; the entrant's place.
    Player Enter(const std::string& name, uint8_t team, Build build = {}) {
        Player player{std::make_unique<TestClient>(server_.Port())};
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void and
        // this one returns a Player.
        EXPECT_EQ(player.client->Login(name), 0);
        player.client->Send(protocol::EnterChannel{.channel = 0,
                                                   .team = team,
                                                   .atk = build.atk,
                                                   .def = build.def,
                                                   .spd = build.spd,
                                                   .weapon1 = build.weapon1,
                                                   .weapon2 = build.weapon2,
                                                   .password = ""});
        const auto accepted =
            player.client->WaitFor<protocol::EnterAccepted>(protocol::EnterAccepted::kOpcode);
        EXPECT_TRUE(accepted);
        // Place 0 after a failed entry merely avoids the dereference; the test is already marked
        // as failed.
        player.place = accepted ? accepted->participant : 0;
        return player;
    }

    // Waits until every player saw the entry notice of `lastName`, then forgets what came before.
    static void Settle(const std::vector<Player*>& players, const std::string& lastName) {
        // The name must be that of the last entrant: with an earlier one, messages about later
        // entrants could arrive after TakeAll and be mistaken for answers. The match is by prefix,
        // so no player's name may begin with that of the last one.
        for (Player* player : players) {
            for (;;) {
                const auto line = player->client->WaitFor<protocol::ChatLine>(protocol::ChatLine::kOpcode);
                ASSERT_TRUE(line) << "no entry notice of " << lastName;
                if (line->kind == protocol::kChatLineServerMessage && line->text.starts_with(lastName)) {
                    break;
                }
            }
            player->client->TakeAll();
        }
    }

    static Bytes Next(Player& player) {
        const auto message = player.client->Next();
        // A missing message becomes an empty buffer, which fails the caller's comparison instead
        // of being dereferenced.
        return message ? *message : Bytes{};
    }

    // Parks the mover's flagship at (x, y) with the heading, within reach of a fleet there, and takes
    // the relayed course from every player.
    static void ParkFlagship(Player& mover, uint16_t x, uint16_t y, uint16_t heading,
                             const std::vector<Player*>& players) {
        // Position and destination are the same point and the speed is 0, so the flagship rests
        // there and later distances do not depend on time. The owner is already the mover's place,
        // so the relayed bytes equal the sent ones.
        protocol::Course course{.owner = mover.place,
                                .unit = 0,
                                .x = x,
                                .y = y,
                                .heading = heading,
                                .destinationX = x,
                                .destinationY = y,
                                .speedFactor = 0};
        mover.client->Send(course);
        // The list has to name everybody in the channel: a course left unread would turn up as
        // that player's next message.
        for (Player* player : players) {
            EXPECT_EQ(Next(*player), Encode(course));
        }
    }

    static Bytes Count(uint8_t owner, uint8_t unit, uint16_t count) {
        return Encode(protocol::UnitCount{owner, unit, count});
    }

    // Every message before this marker was sent to the player before the marker went out, so a
    // player that sees the marker first got nothing else.
    static Bytes Marker(uint8_t place) {
        // Works because effects are relayed to everyone unchanged. Unit 59 is the highest valid
        // index and is not used by the tests' own traffic, so the marker cannot be confused with
        // it.
        return Encode(protocol::Effect{protocol::effect::kEcm, place, 59, place, 59});
    }

    // Members are destroyed in reverse order, so the lobby client goes before the server, and
    // clients local to a test go before both.
    ServerProcess server_;
    std::unique_ptr<TestClient> lobbyGuest_;
};

TEST_F(BattleRelayTest, CourseComesBackToEveryoneWithTheSendersPlace) {
    CreateChannel(false);
    Player red = Enter("red", 0);
    Player blue = Enter("blue", 1);
    Settle({&red, &blue}, "blue");
    // Owner 17 is neither player's place, so a relay that passed the field on as received would
    // fail at both ends.
    protocol::Course course{.owner = 17,
                            .unit = 0,
                            .x = 3000,
                            .y = 5880,
                            .heading = 40960,
                            .destinationX = 2000,
                            .destinationY = 5000,
                            .speedFactor = 5};
    red.client->Send(course);
    course.owner = red.place;
    EXPECT_EQ(Next(red), Encode(course));
    EXPECT_EQ(Next(blue), Encode(course));
}

TEST_F(BattleRelayTest, EffectGoesUnchangedToEveryone) {
    CreateChannel(false);
    Player red = Enter("red", 0);
    Player blue = Enter("blue", 1);
    Player green = Enter("green", 2);
    Settle({&red, &blue, &green}, "green");
    const Bytes effect = Encode(protocol::Effect{protocol::effect::kBeam, blue.place, 0, red.place, 0});
    blue.client->SendBytes(effect);
    for (Player* player : {&red, &blue, &green}) {
        EXPECT_EQ(Next(*player), effect);
    }
}

TEST_F(BattleRelayTest, EffectNamingAnIndexOutOfRangeReachesNobody) {
    CreateChannel(false);
    Player red = Enter("red", 0);
    Player blue = Enter("blue", 1);
    Settle({&red, &blue}, "blue");
    const uint8_t kind = protocol::effect::kBeam;
    const protocol::Effect outOfRange[] = {
        {kind, 22, 0, red.place, 0},           // no such participant
        {kind, blue.place, 60, red.place, 0},  // units are 0..59
        {kind, blue.place, 0, 21, 0},          // the other end: no such owner
        {kind, blue.place, 0, kBases, 4},      // bases are 0..3
    };
    for (const protocol::Effect& effect : outOfRange) {
        blue.client->Send(effect);
    }
    // Delivery is in order, so seeing this one first proves that the four before it were dropped.
    // Base 3 passes although the channel has no fortresses: the check is on the range of the
    // index, not on whether the unit exists.
    const Bytes good = Encode(protocol::Effect{kind, blue.place, 0, kBases, 3});
    blue.client->SendBytes(good);
    for (Player* player : {&red, &blue}) {
        EXPECT_EQ(Next(*player), good);
    }
}

TEST_F(BattleRelayTest, AttackCountsGoToEveryoneAndASelfAttackLeavesTheRecord) {
    CreateChannel(false);
    Player red = Enter("red", 0);
    Player blue = Enter("blue", 1);
    Settle({&red, &blue}, "blue");
    // Red comes up beside blue's flagship at its start, keeping its own heading.
    ParkFlagship(red, 3000, 300, 40960, {&red, &blue});
    // Headings 40960 and 24576 meet from the side: 186 * 1.5 = 279, halved by DEF 25.
    red.client->Send(protocol::Attack{protocol::weapon::kBeam, 0, blue.place, 0});
    // The 186 is 50 * 15000 / 4300 + 12, with 10 added to ATK 40. Fractions are dropped, so 139.5
    // becomes 139 and 14861 ships remain.
    for (Player* player : {&red, &blue}) {
        EXPECT_EQ(Next(*player), Count(blue.place, 0, 15000 - 139));
    }
    // The answer to a self-attack says 0 while the server's record stays at 15000. The next attack
    // proves it, since the count then falls to 14862 and not from zero.
    red.client->Send(protocol::Attack{protocol::weapon::kBeam, 0, red.place, 0});
    for (Player* player : {&red, &blue}) {
        EXPECT_EQ(Next(*player), Count(red.place, 0, 0));
    }
    // Blue's 14861 ships: (50 * 14861 / 4300 + 12) * 1.5 / 2 = 138, taken from the 15000 of the record.
    blue.client->Send(protocol::Attack{protocol::weapon::kBeam, 0, red.place, 0});
    for (Player* player : {&red, &blue}) {
        EXPECT_EQ(Next(*player), Count(red.place, 0, 15000 - 138));
    }
}

TEST_F(BattleRelayTest, SplitCreatesTheFleetAndCountsTheSource) {
    CreateChannel(false);
    Player red = Enter("red", 0);
    Player blue = Enter("blue", 1);
    Settle({&red, &blue}, "blue");
    red.client->Send(protocol::CreateUnit{.sourceUnit = 0, .newUnit = 1, .count = 50});
    // A request for 50 is raised to 100, the smallest split. The new fleet is announced before the
    // source's reduced count, 15000 - 100 = 14900.
    for (Player* player : {&red, &blue}) {
        EXPECT_EQ(Next(*player), Encode(protocol::UnitCreated{red.place, 1, 100}));
        EXPECT_EQ(Next(*player), Count(red.place, 0, 14900));
    }
}

TEST_F(BattleRelayTest, SupplyGrantReachesOnlyTheTarget) {
    CreateChannel(false);
    Player red = Enter("red", 0);
    Player blue =
        Enter("blue", 1, {.weapon1 = protocol::weapon::kBeam, .weapon2 = protocol::weapon::kMissile});
    Settle({&red, &blue}, "blue");
    red.client->Send(
        protocol::SupplyRequest{.supplyingUnit = 0, .targetParticipant = blue.place, .targetUnit = 0});
    red.client->SendBytes(Marker(red.place));
    // 15000 ships for 15000: the full 500 EN and the settings of beam and missile.
    EXPECT_EQ(Next(blue), Encode(protocol::SupplyGrant{blue.place, 0, 500, 18, 20}));
    EXPECT_EQ(Next(blue), Marker(red.place));
    // Red finds the marker first, so the grant was not copied to the player that supplied it.
    EXPECT_EQ(Next(red), Marker(red.place));
}

TEST_F(BattleRelayTest, SnapshotReachesOnlyItsAddresseeWithTheSender) {
    CreateChannel(false);
    Player red = Enter("red", 0);
    Player blue = Enter("blue", 1);
    Player green = Enter("green", 2);
    Settle({&red, &blue, &green}, "green");
    protocol::UnitSnapshot snapshot{
        .participant = green.place,
        .records = {{0, 15000, 3000, 5880, 40960, 3000, 5880, 0}, {20, 7, 2900, 5800, 100, 2000, 4000, 5}}};
    red.client->Send(snapshot);
    red.client->SendBytes(Marker(red.place));
    // The participant field changes its meaning on the way: going in it names the addressee,
    // coming out the sender.
    snapshot.participant = red.place;
    EXPECT_EQ(Next(green), Encode(snapshot));
    for (Player* player : {&red, &blue, &green}) {
        EXPECT_EQ(Next(*player), Marker(red.place));
    }
}

TEST_F(BattleRelayTest, OwataCountsEveryExistingUnitDown) {
    CreateChannel(false);
    Player red = Enter("red", 0);
    Player blue = Enter("blue", 1);
    Settle({&red, &blue}, "blue");
    red.client->Send(protocol::CreateUnit{.sourceUnit = 0, .newUnit = 3, .count = 500});
    // For a searcher the count is an escort value, not ships: 2 stands for escorting fleet 0. The
    // source loses nothing, so no new count for it follows the creation.
    red.client->Send(protocol::CreateUnit{.sourceUnit = 0, .newUnit = 22, .count = 2});
    red.client->Send(protocol::Chat{.addressee = protocol::kChatToEverybody, .text = "/owata"});
    for (Player* player : {&red, &blue}) {
        EXPECT_EQ(Next(*player), Encode(protocol::UnitCreated{red.place, 3, 500}));
        EXPECT_EQ(Next(*player), Count(red.place, 0, 14500));
        EXPECT_EQ(Next(*player), Encode(protocol::UnitCreated{red.place, 22, 2}));
        // The zeros come in rising unit order, 0, 3, 22, and leave out the slots where no unit
        // exists.
        EXPECT_EQ(Next(*player), Count(red.place, 0, 0));
        EXPECT_EQ(Next(*player), Count(red.place, 3, 0));
        EXPECT_EQ(Next(*player), Count(red.place, 22, 0));
    }
}

// Settle is not used here, because the messages it would throw away are the ones under test. The
// three playing teams have bases 0 to 2; the observing team has none.
TEST_F(BattleRelayTest, BasePairsThenTheFlagshipPairArriveInOrder) {
    CreateChannel(true);
    Player red = Enter("red", 0);
    std::vector<Bytes> expected;
    const auto pair = [&](uint8_t owner, uint8_t unit, uint16_t count, uint16_t x, uint16_t y,
                          uint16_t heading) {
        expected.push_back(Encode(protocol::UnitCreated{owner, unit, count}));
        expected.push_back(Encode(protocol::Course{owner, unit, x, y, heading, x, y, 0}));
    };
    pair(kBases, 0, 30000, 3000, 5880, 0);
    pair(kBases, 1, 30000, 3000, 200, 0);
    pair(kBases, 2, 30000, 200, 5880, 0);
    pair(red.place, 0, 15000, 3000, 5880, 40960);
    // After EnterAccepted: the entrant's MemberInfo to all, then the member list (itself).
    ASSERT_EQ(OpcodeOf(Next(red)), protocol::MemberInfo::kOpcode);
    ASSERT_EQ(OpcodeOf(Next(red)), protocol::MemberInfo::kOpcode);
    for (const Bytes& message : expected) {
        EXPECT_EQ(Next(red), message);
    }
    // The entry notice comes straight after the flagship pair, so no further unit was announced in
    // between.
    EXPECT_EQ(OpcodeOf(Next(red)), protocol::ChatLine::kOpcode);
}

TEST_F(BattleRelayTest, FleetParkedAtItsBaseIsRepaired) {
    CreateChannel(true);
    // Red needs no parking: its flagship starts at (3000, 5880), the very position of base 0, and
    // so lies within repair reach.
    Player red = Enter("red", 0, {.atk = 0, .def = 0});
    Player blue = Enter("blue", 1, {.atk = 100, .def = 0, .spd = 0});
    Settle({&red, &blue}, "blue");
    ParkFlagship(blue, 3000, 5780, 24576, {&red, &blue});
    // (110 * 15000 / 4300 + 12) * 1.5 = 592 brings the owner below the repair cap of 14970.
    blue.client->Send(protocol::Attack{protocol::weapon::kBeam, 0, red.place, 0});
    EXPECT_EQ(Next(red), Count(red.place, 0, 14408));
    // The base serves its team every 2 s; a second of slack for a busy machine.
    const auto repaired = red.client->WaitFor(protocol::UnitCount::kOpcode, 3500ms);
    ASSERT_TRUE(repaired);
    // One repair step adds 30 ships: 14408 + 30 = 14438.
    EXPECT_EQ(*repaired, Count(red.place, 0, 14438));
}

}  // namespace
}  // namespace skarn::test
