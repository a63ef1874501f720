/*
 * Checks the server's rules for channels by talking to a real server process over several client
 * connections: who may create, delete, enter and chat, and which requests are passed over in
 * silence. A refusal sends nothing back, so the tests use UntilEcho as a barrier: when the echo
 * returns, the server has dealt with what that client sent before, and the messages collected on
 * the way show what happened. Connections have no order among themselves, so a test waits for one
 * client's echo before another client relies on the result. The last suite uses a server of its
 * own for each build of a flagship.
 */
#include <gtest/gtest.h>

#include "tests/support/lobby_helpers.h"
#include "tests/support/server_process.h"

namespace skarn::test {
namespace {

using protocol::Bytes;

// An empty name means that the team does not exist, so channels made with this have teams 0 and 1
// only.
const protocol::TeamNames kTwoTeams{"Red", "Blue", "", ""};

// GoogleTest makes a new fixture for each test, so each has a fresh server with an empty channel
// table and connection numbers starting at 0.
class ChannelRulesTest : public testing::Test {
protected:
    void SetUp() override { port_ = server_.Port(); }

    // An administrator through the boss command that the settings turn on.
    std::unique_ptr<TestClient> Administrator(const std::string& name) {
        auto client = LoggedInClient(port_, name);
        client->Send(ChatRequest("/tqii-"));
        const auto welcome = client->WaitFor<protocol::ChatLine>(protocol::ChatLine::kOpcode);
        // EXPECT lets the helper return its client even on failure; a test would then go on with
        // an ordinary user.
        EXPECT_TRUE(welcome && welcome->text == "Welcome!");
        return client;
    }

    // The lambda is called on the spot, because the settings must be filled in before the server
    // process starts. Members are built before SetUp, so the port can be read there.
    ServerProcess server_{[] {
        ServerProcess::Options options;
        options.settings = "[Setting]\nBossCommand=/tqii-\n";
        return options;
    }()};
    uint16_t port_ = 0;
};

TEST_F(ChannelRulesTest, CreatingAnOccupiedIndexChangesNothing) {
    auto creator = LoggedInClient(port_, "creator");
    auto other = LoggedInClient(port_, "other");
    creator->Send(ChannelRequest(3, "first", kTwoTeams));
    ASSERT_EQ(Opcodes(OfOpcode(UntilEcho(*creator, "a"), protocol::ChannelInfo::kOpcode)), "C");
    // Takes the announcement of the first channel out of the way, so that the next echo shows only
    // the effect of the second request.
    UntilEcho(*other, "b");
    other->Send(ChannelRequest(3, "second", kTwoTeams));
    EXPECT_EQ(Opcodes(UntilEcho(*other, "c")), "");
    EXPECT_EQ(Opcodes(UntilEcho(*creator, "d")), "");
    // A newcomer is told the present table, which shows that the refused request did not rename
    // the channel behind the others' backs.
    TestClient late(port_);
    ASSERT_EQ(late.Login("late"), 0);
    const auto info = OfOpcode(UntilEcho(late, "e"), protocol::ChannelInfo::kOpcode);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(protocol::Decode<protocol::ChannelInfo>(info[0])->name, "first");
    // The creation line shows the index plus one, so index 3 is logged as #4.
    ASSERT_TRUE(server_.WaitForLine("Create CH (#4 first)"));
    EXPECT_EQ(server_.CountLines("Create CH (#4 first)"), 1u);
    EXPECT_EQ(server_.CountLines("Create CH"), 1u);
}

TEST_F(ChannelRulesTest, OccupiedChannelIsDeletedOnlyAfterItsParticipantLeft) {
    auto lobby = LoggedInClient(port_, "lobby");
    auto player = LoggedInClient(port_, "player");
    lobby->Send(ChannelRequest(0, "busy", kTwoTeams));
    UntilEcho(*lobby, "a");
    player->Send(EntryRequest(0, 1));
    ASSERT_TRUE(player->WaitFor(protocol::EnterAccepted::kOpcode));
    lobby->Send(protocol::DeleteChannel{.channel = 0});
    // Being inside the channel gives no right to delete it either.
    player->Send(protocol::DeleteChannel{.channel = 0});
    EXPECT_TRUE(OfOpcode(UntilEcho(*lobby, "b"), protocol::ChannelDeleted::kOpcode).empty());
    EXPECT_TRUE(OfOpcode(UntilEcho(*player, "c"), protocol::ChannelDeleted::kOpcode).empty());

    player->Send(protocol::LeaveChannel{});
    // The next delete comes from another connection, so the leave must be known to be done first;
    // otherwise the channel might still count as occupied.
    UntilEcho(*player, "d");
    lobby->Send(protocol::DeleteChannel{.channel = 0});
    for (TestClient* member : {lobby.get(), player.get()}) {
        const auto deleted = OfOpcode(UntilEcho(*member, "e"), protocol::ChannelDeleted::kOpcode);
        ASSERT_EQ(deleted.size(), 1u);
        EXPECT_EQ(protocol::Decode<protocol::ChannelDeleted>(deleted[0])->channel, 0);
    }
    // The first #0 is the connection of the client that deleted. Unlike the creation line, this
    // one shows the channel index without adding one.
    EXPECT_TRUE(server_.WaitForLine("#0 Delete CH (#0)"));
}

TEST_F(ChannelRulesTest, LockedEmptyChannelIsDeletedByAnAdministratorOnly) {
    auto user = LoggedInClient(port_, "user");
    auto admin = Administrator("admin");
    user->Send(ChannelRequest(4, "locked", kTwoTeams));
    UntilEcho(*user, "a");
    // The command takes the number shown to users, so 5 locks index 4.
    admin->Send(ChatRequest("/lock 5"));
    // Without this wait the user's delete could overtake the lock and succeed.
    UntilEcho(*admin, "b");
    user->Send(protocol::DeleteChannel{.channel = 4});
    EXPECT_TRUE(OfOpcode(UntilEcho(*user, "c"), protocol::ChannelDeleted::kOpcode).empty());
    admin->Send(protocol::DeleteChannel{.channel = 4});
    EXPECT_EQ(OfOpcode(UntilEcho(*admin, "d"), protocol::ChannelDeleted::kOpcode).size(), 1u);
}

TEST_F(ChannelRulesTest, SixthEntrantOfATeamGetsNoReplyAndStaysInTheLobby) {
    auto creator = LoggedInClient(port_, "creator");
    creator->Send(ChannelRequest(0, "full", kTwoTeams));
    UntilEcho(*creator, "a");
    std::vector<std::unique_ptr<TestClient>> team;
    for (int i = 0; i < 5; ++i) {
        team.push_back(LoggedInClient(port_, "t" + std::to_string(i)));
        team.back()->Send(EntryRequest(0, 0));
        const auto accepted = team.back()->WaitFor<protocol::EnterAccepted>(protocol::EnterAccepted::kOpcode);
        ASSERT_TRUE(accepted);
        // Places are given out in order, so the five members of team 0 become participants 0 to 4.
        EXPECT_EQ(accepted->participant, i);
    }
    auto sixth = LoggedInClient(port_, "sixth");
    // Empties the queue, so that the next check sees nothing but an answer to the entry.
    UntilEcho(*sixth, "b");
    sixth->Send(EntryRequest(0, 0));
    EXPECT_EQ(Opcodes(UntilEcho(*sixth, "c")), "");
    // Still a lobby member: the creator's lobby chat reaches it.
    creator->Send(ChatRequest("lobby talk"));
    const auto line = sixth->WaitFor<protocol::ChatLine>(protocol::ChatLine::kOpcode);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "lobby talk");
}

struct PasswordCase {
    std::string channelPassword;
    std::string entryPassword;
    bool accepted;
};

// Joins the server fixture with a parameter, so these cases keep port_ and the settings of the
// other tests.
class PasswordTest : public ChannelRulesTest, public testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordTest, EntryNeedsTheSamePassword) {
    auto client = LoggedInClient(port_, "guest");
    client->Send(ChannelRequest(2, "pw", kTwoTeams, GetParam().channelPassword));
    UntilEcho(*client, "a");
    client->Send(EntryRequest(2, 0, GetParam().entryPassword));
    // The comparison is exact: secreT does not open secret, and a channel without a password
    // refuses an entry that brings one.
    EXPECT_EQ(OfOpcode(UntilEcho(*client, "b"), protocol::EnterAccepted::kOpcode).size(),
              GetParam().accepted ? 1u : 0u);
}

void PrintTo(const PasswordCase& c, std::ostream* out) {
    *out << '"' << c.channelPassword << "\" / \"" << c.entryPassword << '"';
}

// There is no name generator, so the cases are numbered and PrintTo shows the two passwords in the
// output.
INSTANTIATE_TEST_SUITE_P(Passwords, PasswordTest,
                         testing::Values(PasswordCase{"", "", true}, PasswordCase{"", "abc", false},
                                         PasswordCase{"secret", "", false},
                                         PasswordCase{"secret", "secreT", false},
                                         PasswordCase{"secret", "secret", true}));

TEST_F(ChannelRulesTest, ObservingTeamEntrantGetsNoFlagshipAndMissingTeamNoEntry) {
    auto client = LoggedInClient(port_, "observer");
    // The leading asterisk marks the second team as observers, and the third name is empty.
    client->Send(ChannelRequest(1, "watch", {"Red", "*watch", "", ""}));
    UntilEcho(*client, "a");
    client->Send(EntryRequest(1, 2));
    EXPECT_EQ(Opcodes(UntilEcho(*client, "b")), "");
    client->Send(EntryRequest(1, 1));
    // An observer is let in, but the exact list of messages leaves no room for one about a created
    // unit.
    EXPECT_EQ(Opcodes(UntilEcho(*client, "c")), "PIIc");
}

TEST_F(ChannelRulesTest, OutOfRangeIndexesAreIgnored) {
    auto client = LoggedInClient(port_, "ranges");
    UntilEcho(*client, "start");
    // Indexes run from 0 to 5, so 6 is the first one beyond the table.
    client->Send(ChannelRequest(6, "six", kTwoTeams));
    client->Send(protocol::DeleteChannel{.channel = 200});
    client->Send(ChannelRequest(0, "zero", kTwoTeams));
    // Teams run from 0 to 3.
    client->Send(EntryRequest(0, 4));
    // The build is allowed, 40 + 30 + 30 = 100, and so are channel and team, so the refusal has to
    // come from the last two arguments.
    client->Send(EntryRequest(0, 0, "", 40, 30, 30, 8, 0));
    client->Send(EntryRequest(7, 0));
    // Only the valid creation of channel 0 left a trace, which also shows that the requests before
    // it did not stop the server from serving this client.
    EXPECT_EQ(Opcodes(UntilEcho(*client, "a")), "C");
    EXPECT_EQ(server_.CountLines("Caught exception"), 0u);
}

TEST_F(ChannelRulesTest, TeamChatReachesThatTeamAndTheSendersTeamOnce) {
    auto creator = LoggedInClient(port_, "creator");
    creator->Send(ChannelRequest(0, "teams", {"A", "B", "C", ""}));
    UntilEcho(*creator, "a");
    // Players 0 and 1 share team 0, player 2 is in team 1 and player 3 in team 2. Player 0 is
    // always the sender.
    const int teams[] = {0, 0, 1, 2};
    std::vector<std::unique_ptr<TestClient>> players;
    for (int team : teams) {
        players.push_back(LoggedInClient(port_, "p" + std::to_string(players.size())));
        players.back()->Send(EntryRequest(0, team));
        ASSERT_TRUE(players.back()->WaitFor(protocol::EnterAccepted::kOpcode));
    }
    // Earlier players have been told about later ones; this clears those messages away.
    for (auto& player : players) {
        UntilEcho(*player, "ready");
    }
    const auto received = [&](int addressee) {
        players[0]->Send(ChatRequest("to team", addressee));
        std::vector<size_t> counts;
        // Starts with the sender. Once its echo is back the server has handled the chat, so the
        // echoes of the other players come after their copy of it.
        for (size_t i = 0; i < players.size(); ++i) {
            size_t count = 0;
            // The tag differs for each addressee and player, so an echo from one round cannot end
            // the reading in another.
            const std::string tag = "after " + std::to_string(addressee) + " " + std::to_string(i);
            for (const Bytes& message : OfOpcode(UntilEcho(*players[i], tag), protocol::ChatLine::kOpcode)) {
                const auto line = protocol::Decode<protocol::ChatLine>(message);
                if (line->text == "to team") {
                    ++count;
                    EXPECT_EQ(line->kind, addressee);
                    EXPECT_EQ(line->sender, 0);
                }
            }
            counts.push_back(count);
        }
        return counts;
    };
    // Addressed to team 2 from team 0: both members of the sender's team and player 3 get it,
    // player 2 does not.
    EXPECT_EQ(received(2), (std::vector<size_t>{1, 1, 0, 1}));
    // Here the addressed team is also the sender's, and its members must still get one copy, not
    // two.
    EXPECT_EQ(received(0), (std::vector<size_t>{1, 1, 0, 0}));
    // 4 lies just above the team numbers and reaches the whole channel.
    EXPECT_EQ(received(4), (std::vector<size_t>{1, 1, 1, 1}));
}

TEST_F(ChannelRulesTest, OwataDestroysTheSendersUnitsWithoutAChatLine) {
    auto creator = LoggedInClient(port_, "creator");
    creator->Send(ChannelRequest(0, "end", kTwoTeams));
    UntilEcho(*creator, "a");
    auto quitter = LoggedInClient(port_, "quitter");
    auto other = LoggedInClient(port_, "other");
    quitter->Send(EntryRequest(0, 0));
    ASSERT_TRUE(quitter->WaitFor(protocol::EnterAccepted::kOpcode));
    other->Send(EntryRequest(0, 1));
    ASSERT_TRUE(other->WaitFor(protocol::EnterAccepted::kOpcode));
    UntilEcho(*other, "in");
    UntilEcho(*quitter, "in");
    quitter->Send(ChatRequest("/owata"));
    // The sender too gets the unit count and nothing else, so the command is not repeated as chat.
    EXPECT_EQ(Opcodes(UntilEcho(*quitter, "destroyed")), "d");
    const std::vector<Bytes> seen = UntilEcho(*other, "after");
    ASSERT_EQ(Opcodes(seen), "d");
    const auto count = protocol::Decode<protocol::UnitCount>(seen[0]);
    // The quitter entered team 0 first, which makes it participant 0; a count of 0 tells the
    // others that its unit is gone.
    EXPECT_EQ(count->owner, 0);
    EXPECT_EQ(count->unit, 0);
    EXPECT_EQ(count->count, 0);
}

// No /boss command is sent here: becoming administrator is enough for the flagship to start with
// 65535.
TEST_F(ChannelRulesTest, BossFleetAdministratorEntersWithTheBigFlagship) {
    auto admin = Administrator("boss");
    admin->Send(ChannelRequest(0, "boss", kTwoTeams));
    UntilEcho(*admin, "a");
    admin->Send(EntryRequest(0, 1));
    const auto created = OfOpcode(UntilEcho(*admin, "b"), protocol::UnitCreated::kOpcode);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(protocol::Decode<protocol::UnitCreated>(created[0])->count, 65535);
}

}  // namespace
}  // namespace skarn::test

namespace skarn::test {
namespace {

// Builds the entry dialog makes beside those it never can.
struct BuildCase {
    std::string name;
    int atk;
    int def;
    int spd;
    bool accepted;
};

// Needs no administrator, so it does without ChannelRulesTest and its settings.
class EntryBuildTest : public testing::TestWithParam<BuildCase> {};

TEST_P(EntryBuildTest, OnlyBuildsOfAtMostAHundredPointsEnter) {
    const BuildCase& build = GetParam();
    ServerProcess server;
    auto creator = LoggedInClient(server.Port(), "creator");
    creator->Send(ChannelRequest(0, "arena", kTwoTeams));
    // The entrant uses another connection, so the channel has to be confirmed before it asks to
    // enter.
    ASSERT_TRUE(creator->WaitFor(protocol::ChannelInfo::kOpcode));
    auto entrant = LoggedInClient(server.Port(), "entrant");
    entrant->Send(EntryRequest(0, 1, "", build.atk, build.def, build.spd));
    const auto messages = UntilEcho(*entrant, "after the entry");
    // An unused rest is allowed, as in 10 + 10 + 10, but the sum may not pass 100: 50 + 50 + 1 =
    // 101 is refused although no single value is too high.
    EXPECT_EQ(OfOpcode(messages, protocol::EnterAccepted::kOpcode).size(), build.accepted ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Builds, EntryBuildTest,
                         testing::Values(BuildCase{"Even", 34, 33, 33, true},
                                         BuildCase{"AllAttack", 100, 0, 0, true},
                                         BuildCase{"Fewer", 10, 10, 10, true},
                                         BuildCase{"OneValueAboveHundred", 101, 0, 0, false},
                                         BuildCase{"SumAboveHundred", 50, 50, 1, false},
                                         BuildCase{"AllAtTheMost", 255, 255, 255, false}),
                         [](const testing::TestParamInfo<BuildCase>& info) { return info.param.name; });

}  // namespace
}  // namespace skarn::test
