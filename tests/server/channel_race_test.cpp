/*
 * Lets two clients create and delete the same channel while a third keeps entering and leaving it,
 * then checks that the server's channel table is still sound. The counts sent out during the race
 * are judged only by limits, since their order depends on timing. Exact values are checked
 * afterwards, once the sending threads have been joined, the entrant's connection has closed and
 * the channel has been deleted, through a newcomer who is told the state of the lobby.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/lobby_helpers.h"
#include "tests/support/server_process.h"

namespace skarn::test {
namespace {

using protocol::Bytes;

constexpr int kRounds = 1000;

// Every LobbyCounts seen must fit what can be true: only the one entrant is ever in a channel.
void ExpectPlausibleCounts(const std::vector<Bytes>& messages) {
    for (const Bytes& message : OfOpcode(messages, protocol::LobbyCounts::kOpcode)) {
        const auto counts = protocol::Decode<protocol::LobbyCounts>(message);
        // An ASSERT in a helper leaves only the helper; the calling test goes on.
        ASSERT_TRUE(counts);
        // Three clients are logged in during the race, so the lobby can hold three at most.
        EXPECT_LE(counts->lobby, 3);
        int participants = 0;
        for (const auto& channel : counts->teams) {
            for (uint8_t team : channel) {
                participants += team;
            }
        }
        EXPECT_LE(participants, 1);
        // The entrant asks for team 0 of channel 0 only, so the other three teams there must stay
        // empty.
        EXPECT_EQ(counts->teams[0][1] + counts->teams[0][2] + counts->teams[0][3], 0);
    }
}

TEST(ChannelRaceTest, CreatingDeletingAndEnteringAgainstEachOtherKeepsTheTableConsistent) {
    ServerProcess server;
    const uint16_t port = server.Port();
    auto creatorA = LoggedInClient(port, "creatorA");
    auto creatorB = LoggedInClient(port, "creatorB");
    auto entrant = LoggedInClient(port, "entrant");
    const protocol::TeamNames teams{"A", "B", "", ""};

    // Nothing waits for a reply, so requests from both creators and the entrant can meet at the
    // server in any order. The replies are read after the race.
    const auto churn = [&](TestClient& client) {
        for (int round = 0; round < kRounds; ++round) {
            client.Send(ChannelRequest(0, "race", teams));
            client.Send(protocol::DeleteChannel{.channel = 0});
        }
    };
    std::thread a([&] { churn(*creatorA); });
    std::thread b([&] { churn(*creatorB); });
    for (int round = 0; round < kRounds; ++round) {
        entrant->Send(EntryRequest(0, 0));
        entrant->Send(protocol::LeaveChannel{});
    }
    // From here on only this thread uses the two creators.
    a.join();
    b.join();
    // A leave in the lobby unlists the entrant, so no echo can tell when it is done; its end can:
    // the server handles what it sent before it sees the connection close.
    entrant->Close();
    ASSERT_TRUE(server.WaitForLine("#2 Close", 30s));
    ExpectPlausibleCounts(UntilEcho(*creatorB, "b done"));
    ExpectPlausibleCounts(UntilEcho(*creatorA, "a done"));
    // The last delete of a creator can have met an occupied channel and done nothing. Now nobody
    // is inside, so this one leaves index 0 free whether or not a channel remained.
    creatorA->Send(protocol::DeleteChannel{.channel = 0});
    UntilEcho(*creatorA, "deleted");

    auto observer = std::make_unique<TestClient>(port);
    ASSERT_EQ(observer->Login("observer"), 0);
    const std::vector<Bytes> seen = UntilEcho(*observer, "observed");
    EXPECT_TRUE(OfOpcode(seen, protocol::ChannelInfo::kOpcode).empty());
    const auto counts = OfOpcode(seen, protocol::LobbyCounts::kOpcode);
    ASSERT_EQ(counts.size(), 1u);
    const auto lobbyCounts = protocol::Decode<protocol::LobbyCounts>(counts[0]);
    // The number announced must match the members listed one by one to the same client.
    EXPECT_EQ(lobbyCounts->lobby, OfOpcode(seen, protocol::MemberInfo::kOpcode).size());
    for (const auto& channel : lobbyCounts->teams) {
        for (uint8_t team : channel) {
            EXPECT_EQ(team, 0);
        }
    }
    // A creation logged without its deletion, or a channel deleted twice, would make these differ.
    EXPECT_EQ(server.CountLines("Create CH"), server.CountLines("Delete CH"));

    // The table still works as new.
    creatorB->Send(ChannelRequest(0, "after", teams));
    UntilEcho(*creatorB, "created again");
    const auto info = OfOpcode(UntilEcho(*observer, "created"), protocol::ChannelInfo::kOpcode);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(protocol::Decode<protocol::ChannelInfo>(info[0])->name, "after");
    observer->Send(EntryRequest(0, 1));
    const auto accepted = observer->WaitFor<protocol::EnterAccepted>(protocol::EnterAccepted::kOpcode);
    ASSERT_TRUE(accepted);
    // Teams have five places, so the first place of team 1 is 1 * 5 + 0 = 5.
    EXPECT_EQ(accepted->participant, 5);
    EXPECT_EQ(server.CountLines("Caught exception"), 0u);
}

}  // namespace
}  // namespace skarn::test
