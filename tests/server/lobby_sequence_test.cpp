/*
 * Checks the exact order of messages that clients receive on login, channel entry, leaving and a
 * dropped connection, against a separate server process. UntilEcho gathers what one client
 * received up to a tagged echo, and Opcodes turns that into a string with one letter for each
 * message, so a whole sequence is compared at once. Each echo also drains the client, so the next
 * one covers only what came since. An echo orders events on its own connection only; where another
 * connection causes the event, the tests wait for a log line or synchronise both sides.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "server/lobby/server_texts.h"
#include "tests/support/lobby_helpers.h"
#include "tests/support/server_process.h"

namespace skarn::test {
namespace {

using protocol::Bytes;

const protocol::TeamNames kRedBlue{"Red", "Blue", "", ""};

template <typename Message>
Message Read(const Bytes& bytes) {
    // A failed decode is recorded with the message's opcode, and a default message is returned, so
    // the caller can go on comparing fields.
    const auto message = protocol::Decode<Message>(bytes);
    EXPECT_TRUE(message) << Opcodes({bytes});
    return message.value_or(Message{});
}

TEST(LobbySequenceTest, LoginMeetsMembersThenChannelsInOrderThenCounts) {
    ServerProcess server;
    const uint16_t port = server.Port();
    auto first = LoggedInClient(port, "first");
    auto second = LoggedInClient(port, "second");
    // Channel 2 is created before channel 0, so the later list proves an order by channel number,
    // not by creation.
    first->Send(ChannelRequest(2, "two", kRedBlue));
    first->Send(ChannelRequest(0, "zero", kRedBlue));
    UntilEcho(*first, "sync1");
    UntilEcho(*second, "sync1b");

    TestClient newcomer(port);
    ASSERT_EQ(newcomer.Login("third"), 0);
    const std::vector<Bytes> seen = UntilEcho(newcomer, "sync2");
    ASSERT_EQ(Opcodes(seen), "IIICCY");
    for (int position = 0; position < 3; ++position) {
        EXPECT_EQ(Read<protocol::MemberInfo>(seen[position]).index, position);
    }
    EXPECT_EQ(Read<protocol::MemberInfo>(seen[2]).name, "third");
    EXPECT_EQ(Read<protocol::ChannelInfo>(seen[3]).channel, 0);
    EXPECT_EQ(Read<protocol::ChannelInfo>(seen[3]).name, "zero");
    EXPECT_EQ(Read<protocol::ChannelInfo>(seen[4]).channel, 2);
    const auto counts = Read<protocol::LobbyCounts>(seen[5]);
    EXPECT_EQ(counts.lobby, 3);

    const std::vector<Bytes> others = UntilEcho(*first, "sync3");
    ASSERT_GE(others.size(), 2u);
    // Filtering by opcode before joining asks for exactly one member message and one counts
    // message, whatever else came and in whichever order.
    EXPECT_EQ(Opcodes(OfOpcode(others, protocol::MemberInfo::kOpcode)) +
                  Opcodes(OfOpcode(others, protocol::LobbyCounts::kOpcode)),
              "IY");
    EXPECT_EQ(Read<protocol::MemberInfo>(OfOpcode(others, protocol::MemberInfo::kOpcode)[0]).name, "third");
}

TEST(LobbySequenceTest, UnlistedMemberEndingLeavesTheNextHolderOfItsPlaceListed) {
    ServerProcess server;
    const uint16_t port = server.Port();
    auto talker = LoggedInClient(port, "talker");
    auto unlisted = LoggedInClient(port, "unlisted");
    unlisted->Send(protocol::LeaveChannel{});
    // The leave and the echo run on different connections, so the leave may come after the first echo.
    std::string left;
    for (int round = 0; round < 50 && left.empty(); ++round) {
        left = Opcodes(OfOpcode(UntilEcho(*talker, "gone"), protocol::MemberLeft::kOpcode));
    }
    // One O means that the talker was told of the leave once, although the connection of the
    // unlisted client is still open.
    ASSERT_EQ(left, "O");
    auto heir = LoggedInClient(port, "heir");
    // The old connection ends only after the heir has logged in. If its end cleared the place it
    // once held, the heir would drop out of the list and miss the chat below.
    unlisted.reset();
    ASSERT_TRUE(server.WaitForLine("#1 Close"));
    UntilEcho(*talker, "closed");
    talker->Send(ChatRequest("still listed?"));
    UntilEcho(*talker, "said");
    const auto lines = OfOpcode(UntilEcho(*heir, "heard"), protocol::ChatLine::kOpcode);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Read<protocol::ChatLine>(lines[0]).text, "still listed?");
}

// A channel with fortresses and one participant of team 1; the entrant takes team 0.
class ChannelSequenceTest : public testing::Test {
protected:
    void SetUp() override {
        port_ = server_.Port();
        lobby_ = LoggedInClient(port_, "watcher");
        member_ = LoggedInClient(port_, "member");
        entrant_ = LoggedInClient(port_, "entrant");
        lobby_->Send(ChannelRequest(1, "fort", kRedBlue, "", true, 0));
        // The channel must exist before another connection asks to enter it, and this echo shows
        // that the request was handled.
        UntilEcho(*lobby_, "created");
        member_->Send(EntryRequest(1, 1));
        ASSERT_TRUE(member_->WaitFor(protocol::EnterAccepted::kOpcode));
        // These three echoes drain what the setup caused, so the first sequence in a test starts
        // with the test's own action.
        UntilEcho(*member_, "member in");
        UntilEcho(*entrant_, "entrant ready");
        UntilEcho(*lobby_, "watcher ready");
    }

    ServerProcess server_;
    uint16_t port_ = 0;
    std::unique_ptr<TestClient> lobby_;
    std::unique_ptr<TestClient> member_;
    std::unique_ptr<TestClient> entrant_;
};

TEST_F(ChannelSequenceTest, EntryIntoAChannelWhoseBasesExist) {
    entrant_->Send(EntryRequest(1, 0));
    const std::vector<Bytes> seen = UntilEcho(*entrant_, "in");
    ASSERT_EQ(Opcodes(seen), "PIIIumumumc");
    const auto accepted = Read<protocol::EnterAccepted>(seen[0]);
    EXPECT_EQ(accepted.participant, 0);
    EXPECT_EQ(accepted.channelName, "fort");
    EXPECT_EQ(accepted.maxEn, 1);
    EXPECT_EQ(accepted.teams[1], "Blue");
    EXPECT_EQ(Read<protocol::MemberInfo>(seen[1]).index, 0);
    EXPECT_EQ(Read<protocol::MemberInfo>(seen[1]).atk, 40);
    // The entrant's own place 0 comes twice, then the member of team 1 at place 5.
    EXPECT_EQ(Read<protocol::MemberInfo>(seen[2]).index, 0);
    EXPECT_EQ(Read<protocol::MemberInfo>(seen[3]).index, 5);
    EXPECT_EQ(Read<protocol::MemberInfo>(seen[3]).name, "member");
    for (int base = 0; base < 2; ++base) {
        // Base 0 is read from positions 4 and 5, base 1 from positions 6 and 7.
        const auto created = Read<protocol::UnitCreated>(seen[4 + 2 * base]);
        EXPECT_EQ(created.owner, 20);
        EXPECT_EQ(created.unit, base);
        EXPECT_EQ(created.count, 30000);
        const auto course = Read<protocol::Course>(seen[5 + 2 * base]);
        EXPECT_EQ(course.owner, 20);
        EXPECT_EQ(course.x, 3000);
        EXPECT_EQ(course.y, base == 0 ? 5880 : 200);
    }
    const auto flagship = Read<protocol::UnitCreated>(seen[8]);
    EXPECT_EQ(flagship.owner, 0);
    EXPECT_EQ(flagship.unit, 0);
    EXPECT_EQ(flagship.count, 15000);
    EXPECT_EQ(Read<protocol::Course>(seen[9]).heading, 40960);
    const auto notice = Read<protocol::ChatLine>(seen[10]);
    EXPECT_EQ(notice.kind, 5);
    EXPECT_EQ(notice.sender, 0);
    char expected[128];
    // The expected text is built from the server's own format, so a change of its wording doesn't
    // break the test.
    std::snprintf(expected, sizeof(expected), text::kEnteredChannelNotice.c_str(), "entrant", "Red");
    EXPECT_EQ(notice.text, expected);

    const std::vector<Bytes> member = UntilEcho(*member_, "m");
    ASSERT_EQ(Opcodes(member), "Iumc");
    EXPECT_EQ(Read<protocol::MemberInfo>(member[0]).name, "entrant");
    // The same notice names a different sender to each receiver: 0 at the entrant and 5 at the
    // member, which is the receiver's own place.
    EXPECT_EQ(Read<protocol::ChatLine>(member[3]).sender, 5);

    const std::vector<Bytes> lobby = UntilEcho(*lobby_, "l");
    ASSERT_EQ(Opcodes(lobby), "OY");
    // The entrant logged in third, so its lobby place is 2, while its place in the channel is 0.
    EXPECT_EQ(Read<protocol::MemberLeft>(lobby[0]).index, 2);
    const auto counts = Read<protocol::LobbyCounts>(lobby[1]);
    EXPECT_EQ(counts.lobby, 1);
    // The first index is the channel and the second the team: one entrant in team 0, one member in
    // team 1.
    EXPECT_EQ(counts.teams[1][0], 1);
    EXPECT_EQ(counts.teams[1][1], 1);
}

TEST_F(ChannelSequenceTest, LeavingAChannelGoesBackToTheLobby) {
    entrant_->Send(EntryRequest(1, 0));
    UntilEcho(*entrant_, "in");
    UntilEcho(*member_, "m");
    UntilEcho(*lobby_, "l");

    entrant_->Send(protocol::LeaveChannel{});
    const std::vector<Bytes> seen = UntilEcho(*entrant_, "out");
    // The leaver is first told that its channel place is gone, then gets the lobby as a new login
    // would: members, channels, counts.
    ASSERT_EQ(Opcodes(seen), "OIICY");
    EXPECT_EQ(Read<protocol::MemberLeft>(seen[0]).index, 0);
    EXPECT_EQ(Read<protocol::MemberInfo>(seen[1]).name, "watcher");
    // It held lobby place 2 before, but comes back at 1, which the member freed by entering the
    // channel.
    EXPECT_EQ(Read<protocol::MemberInfo>(seen[2]).index, 1);
    EXPECT_EQ(Read<protocol::MemberInfo>(seen[2]).name, "entrant");
    EXPECT_EQ(Read<protocol::ChannelInfo>(seen[3]).channel, 1);
    EXPECT_EQ(Read<protocol::LobbyCounts>(seen[4]).lobby, 2);

    const std::vector<Bytes> member = UntilEcho(*member_, "m2");
    ASSERT_EQ(Opcodes(member), "Oc");
    EXPECT_EQ(Read<protocol::MemberLeft>(member[0]).index, 0);
    char expected[128];
    std::snprintf(expected, sizeof(expected), text::kLeftChannelNotice.c_str(), "entrant");
    EXPECT_EQ(Read<protocol::ChatLine>(member[1]).text, expected);

    const std::vector<Bytes> lobby = UntilEcho(*lobby_, "l2");
    ASSERT_EQ(Opcodes(OfOpcode(lobby, protocol::MemberInfo::kOpcode)) +
                  Opcodes(OfOpcode(lobby, protocol::LobbyCounts::kOpcode)),
              "IY");
    EXPECT_EQ(Read<protocol::LobbyCounts>(OfOpcode(lobby, protocol::LobbyCounts::kOpcode)[0]).teams[1][0], 0);
}

TEST_F(ChannelSequenceTest, ConnectionDroppingInAChannelDeparts) {
    entrant_->Send(EntryRequest(1, 0));
    UntilEcho(*entrant_, "in");
    UntilEcho(*lobby_, "l");
    member_.reset();
    // The drop happens on another connection, so the log line must be seen before the entrant's
    // echo can be relied on to follow the departure.
    ASSERT_TRUE(server_.WaitForLine("#1 Close"));

    const std::vector<Bytes> seen = UntilEcho(*entrant_, "after drop");
    ASSERT_EQ(Opcodes(seen), "Oc");
    EXPECT_EQ(Read<protocol::MemberLeft>(seen[0]).index, 5);
    EXPECT_EQ(Read<protocol::ChatLine>(seen[1]).text.substr(0, 6), "member");

    const std::vector<Bytes> lobby = UntilEcho(*lobby_, "l2");
    // The lobby gets new counts but no O, since the member had already left the lobby list.
    ASSERT_EQ(Opcodes(lobby), "Y");
    const auto counts = Read<protocol::LobbyCounts>(lobby[0]);
    EXPECT_EQ(counts.teams[1][0], 1);
    EXPECT_EQ(counts.teams[1][1], 0);
}

}  // namespace
}  // namespace skarn::test
