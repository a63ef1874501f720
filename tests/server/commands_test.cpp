/*
 * Checks slash commands, from splitting the text to their effect on a running server. After the
 * parser tests, a client sends a command as chat and Replies collects the server lines that come
 * back before an echo; an empty result is how a refused or unknown command shows itself. Rights
 * matter throughout: the boss command or a password turns a user into an administrator, and a
 * command that only administrators may use then serves to prove which one the client is. Further
 * tests type lines at the server's console, send a command from inside a channel and vary the
 * settings.
 */
#include <gtest/gtest.h>

#include <regex>

#include "common/text/encoding.h"
#include "server/lobby/commands.h"
#include "server/lobby/server_texts.h"
#include "tests/support/lobby_helpers.h"
#include "tests/support/server_process.h"

namespace skarn::test {
using server::CommandWords;
using server::SplitCommand;
namespace {

using protocol::Bytes;

struct SplitCase {
    std::string text;
    std::string name;
    std::vector<std::string> arguments;
};

void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.text;
}

class SplitCommandTest : public testing::TestWithParam<SplitCase> {};

// The first space ends the name and the rest is cut at commas, with other spaces kept: "/x a,b, c"
// gives "a", "b" and " c". Nothing after the space means no arguments, but a lone comma means two
// empty ones.
TEST_P(SplitCommandTest, FirstWordThenCommaSeparatedArguments) {
    const CommandWords words = SplitCommand(GetParam().text);
    EXPECT_EQ(words.name, GetParam().name);
    EXPECT_EQ(words.arguments, GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Texts, SplitCommandTest,
                         testing::Values(SplitCase{"/list", "/list", {}}, SplitCase{"/list ", "/list", {}},
                                         SplitCase{"/kick 3", "/kick", {"3"}},
                                         SplitCase{"/login pass word", "/login", {"pass word"}},
                                         SplitCase{"/x a,b, c", "/x", {"a", "b", " c"}},
                                         SplitCase{"/x ,", "/x", {"", ""}},
                                         SplitCase{"/boss  on", "/boss", {" on"}}));

// The server chat lines among the messages, as texts.
std::vector<std::string> ServerLines(const std::vector<Bytes>& messages) {
    std::vector<std::string> texts;
    for (const Bytes& message : OfOpcode(messages, protocol::ChatLine::kOpcode)) {
        const auto line = protocol::Decode<protocol::ChatLine>(message);
        // Chat from other members is left out, so an empty result means that the server itself
        // said nothing.
        if (line->kind == protocol::kChatLineServerMessage) {
            texts.push_back(line->text);
        }
    }
    return texts;
}

// The boss command is off unless a setting names it.
const std::string kBossCommandSettings = "[Setting]\nBossCommand=/tqii-\n";

// Sends the command and waits for an echo behind it. Messages still unread from before are
// included, so a test that needs a clean start has to empty the queue first.
std::vector<std::string> Replies(TestClient& client, const std::string& command) {
    client.Send(ChatRequest(command));
    return ServerLines(UntilEcho(client, command));
}

class CommandsTest : public testing::Test {
protected:
    // Takes the settings as an argument so that a derived fixture can start the server with
    // others; they must be known before server_ is built.
    explicit CommandsTest(std::optional<std::string> settings = kBossCommandSettings)
        : server_([&] {
              ServerProcess::Options options;
              options.settings = std::move(settings);
              return options;
          }()) {}
    void SetUp() override { port_ = server_.Port(); }

    std::unique_ptr<TestClient> Administrator(const std::string& name) {
        auto client = LoggedInClient(port_, name);
        // This reply must be the only server line, and the client is an administrator from here
        // on.
        EXPECT_EQ(Replies(*client, "/tqii-"), std::vector<std::string>{"Welcome!"});
        return client;
    }

    ServerProcess server_;
    uint16_t port_ = 0;
};

TEST_F(CommandsTest, ListGroupsActiveConnectionsByThree) {
    auto admin = Administrator("a");
    auto b = LoggedInClient(port_, "b");
    auto c = LoggedInClient(port_, "c");
    auto d = LoggedInClient(port_, "d");
    // Entries are joined by tabs, three to a line, so the fourth connection starts a second line.
    EXPECT_EQ(Replies(*admin, "/list"), (std::vector<std::string>{"0:a\t1:b\t2:c", "3:d"}));
    // In the log the two lines follow each other without a break, hence "2:c3:d".
    EXPECT_NE(server_.LogFileBytes().find("0:a\t1:b\t2:c3:d"), std::string::npos);
    // Becoming administrator through the boss command leaves no welcome in the log.
    EXPECT_EQ(server_.LogFileBytes().find("Welcome!"), std::string::npos);
}

TEST_F(CommandsTest, LockTakesTheShownChannelNumber) {
    auto admin = Administrator("admin");
    auto user = LoggedInClient(port_, "user");
    user->Send(ChannelRequest(2, "three", {"A", "B", "", ""}));
    UntilEcho(*user, "created");
    // Shown numbers run from 1 to 6, so 0 and 7 lie just outside.
    EXPECT_TRUE(Replies(*admin, "/lock 0").empty());
    EXPECT_TRUE(Replies(*admin, "/lock 7").empty());
    // This number is in range, but no channel exists at index 1.
    EXPECT_TRUE(Replies(*admin, "/lock 2").empty());
    char expected[64];
    // The reply text is a printf format that takes the shown number, 3 for index 2.
    std::snprintf(expected, sizeof(expected), text::kChannelLockedReply.c_str(), 3);
    EXPECT_EQ(Replies(*admin, "/lock 3"), std::vector<std::string>{expected});
    // The lock is real and not just a reply: an ordinary user can no longer delete the empty
    // channel.
    user->Send(protocol::DeleteChannel{.channel = 2});
    EXPECT_TRUE(OfOpcode(UntilEcho(*user, "deleted?"), protocol::ChannelDeleted::kOpcode).empty());
}

TEST_F(CommandsTest, KickSparesTheIssuerAndNonNumbers) {
    auto first = LoggedInClient(port_, "first");
    auto admin = Administrator("admin");
    // The admin is connection 1, so the first command is aimed at itself. The others are no plain
    // numbers, or a number that no connection has here.
    for (const char* command : {"/kick 1", "/kick abc", "/kick 1x", "/kick -1", "/kick 120"}) {
        EXPECT_TRUE(Replies(*admin, command).empty()) << command;
    }
    EXPECT_FALSE(first->WaitClosed(0ms));
    // The echo shows that the connection is still served, which a check for closing with no
    // waiting time cannot prove alone.
    UntilEcho(*first, "still there");
    admin->Send(ChatRequest("/kick 0"));
    EXPECT_TRUE(first->WaitClosed(2s));
    EXPECT_FALSE(admin->WaitClosed(0ms));
}

TEST_F(CommandsTest, DiceIsForUsersAndGoesToTheWholeLobby) {
    auto admin = Administrator("admin");
    auto user = LoggedInClient(port_, "roller");
    // Clears earlier messages, because the lines read later are counted exactly.
    UntilEcho(*admin, "ready");
    // An administrator gets no roll, and the next check shows that the lobby does not hear of one
    // either.
    EXPECT_TRUE(Replies(*admin, "/dice").empty());
    EXPECT_TRUE(ServerLines(UntilEcho(*user, "none")).empty());
    user->Send(ChatRequest("/dice"));
    for (TestClient* member : {user.get(), admin.get()}) {
        const auto lines = OfOpcode(UntilEcho(*member, "rolled"), protocol::ChatLine::kOpcode);
        ASSERT_EQ(lines.size(), 1u);
        const auto line = protocol::Decode<protocol::ChatLine>(lines[0]);
        EXPECT_EQ(line->sender, 0);
        EXPECT_EQ(line->kind, 5);
        EXPECT_EQ(line->name, "");
        // Chat travels as CP932 while the pattern is UTF-8. A failed conversion turns into an
        // empty text, which then fails the match.
        const std::string utf8 = text::Cp932ToUtf8(line->text).value_or("");
        std::smatch roll;
        ASSERT_TRUE(
            std::regex_match(utf8, roll, std::regex("rollerがサイコロを振ってみたら (\\d+) がでた.*")))
            << utf8;
        // The pattern admits digits only, so the roll is not negative and just the upper end needs
        // a check.
        EXPECT_LE(std::stoi(roll[1]), 1000);
    }
}

// These settings name a boss command but no password. Without one no login may succeed, not even
// with an empty or missing argument that could be taken as equal to nothing.
TEST_F(CommandsTest, LoginWithoutSettingsFileNeverSucceeds) {
    auto user = LoggedInClient(port_, "user");
    for (const char* command : {"/login", "/login ", "/login x", "/login ,"}) {
        EXPECT_TRUE(Replies(*user, command).empty()) << command;
    }
    // An administrator would get the list, so silence proves that the user has gained no rights.
    EXPECT_TRUE(Replies(*user, "/list").empty());
}

TEST_F(CommandsTest, OperatorAnnouncesToEveryConnectionAndListsInTheView) {
    auto user = LoggedInClient(port_, "user");
    TestClient notLoggedIn(port_);
    // The announcement reaches only connections the server has taken in.
    ASSERT_TRUE(server_.WaitForLine("#1 Connected by"));
    // A console line without a slash is an announcement, and it also reaches the client that has
    // not logged in.
    server_.SendConsoleLine("hello all");
    for (TestClient* client : {user.get(), &notLoggedIn}) {
        const auto line = client->WaitFor<protocol::ChatLine>(protocol::ChatLine::kOpcode);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text, "hello all");
        EXPECT_EQ(line->kind, 5);
        EXPECT_EQ(line->sender, 0);
        EXPECT_EQ(line->name, std::string(text::kServerAnnouncerName));
    }
    server_.SendConsoleLine("お知らせ");
    const auto japanese = user->WaitFor<protocol::ChatLine>(protocol::ChatLine::kOpcode);
    ASSERT_TRUE(japanese);
    // The console line is UTF-8 and is converted to CP932 before it is sent to clients.
    EXPECT_EQ(japanese->text, text::Utf8ToCp932("お知らせ").value());
    server_.SendConsoleLine("/list");
    // The listing goes to the console output; the connection without a login appears with its
    // number and an empty name.
    EXPECT_TRUE(server_.WaitForLine("0:user\t1:"));
    // None of the next four lines may reach a client: an empty line, an unknown command, and two
    // commands that only work for a user in the lobby.
    server_.SendConsoleLine("");
    server_.SendConsoleLine("/nothing");
    server_.SendConsoleLine("/dice");
    server_.SendConsoleLine("/tqii-");
    server_.SendConsoleLine("/list");
    // Searches after the first listing, so only the second can match. Its arrival means that the
    // console lines before it have been handled, which gives the following check its worth.
    ASSERT_TRUE(server_.WaitForLine("0:user\t1:", 5s, *server_.WaitForLine("0:user\t1:") + 1));
    EXPECT_TRUE(ServerLines(UntilEcho(*user, "quiet")).empty());
}

TEST_F(CommandsTest, CommandsInAChannelAreChat) {
    auto user = LoggedInClient(port_, "user");
    user->Send(ChannelRequest(0, "ch", {"A", "B", "", ""}));
    user->Send(EntryRequest(0, 0));
    ASSERT_TRUE(user->WaitFor(protocol::EnterAccepted::kOpcode));
    UntilEcho(*user, "in");
    // In the lobby this would make the user an administrator. Inside a channel it is relayed
    // unchanged to everybody there, the sender included.
    user->Send(ChatRequest("/tqii-"));
    const auto lines = OfOpcode(UntilEcho(*user, "relayed"), protocol::ChatLine::kOpcode);
    ASSERT_EQ(lines.size(), 1u);
    const auto line = protocol::Decode<protocol::ChatLine>(lines[0]);
    EXPECT_EQ(line->kind, protocol::kChatToEverybody);
    EXPECT_EQ(line->text, "/tqii-");
}

class PasswordSettingTest : public CommandsTest {
protected:
    // The text continues the [Setting] section of the base settings, so the boss command stays on
    // beside the password.
    PasswordSettingTest() : CommandsTest(kBossCommandSettings + "Password=secret\n") {}
};

TEST_F(PasswordSettingTest, LoginWithThePasswordMakesAnAdministratorWhoSwitchesBossMode) {
    auto user = LoggedInClient(port_, "user");
    EXPECT_TRUE(Replies(*user, "/login wrong").empty());
    // The wrong password gave no rights, so this is passed over.
    EXPECT_TRUE(Replies(*user, "/boss on").empty());
    EXPECT_EQ(Replies(*user, "/login secret"),
              std::vector<std::string>{std::string(text::kAdministratorMode)});
    // Someone who is already an administrator gets no second welcome, neither by password nor by
    // boss command.
    EXPECT_TRUE(Replies(*user, "/login secret").empty());
    EXPECT_TRUE(Replies(*user, "/tqii-").empty());
    EXPECT_EQ(Replies(*user, "/list"), std::vector<std::string>{"0:user"});
    EXPECT_EQ(Replies(*user, "/boss on"), std::vector<std::string>{std::string(text::kBossModeOn)});
    EXPECT_EQ(Replies(*user, "/boss off"), std::vector<std::string>{std::string(text::kBossModeOff)});
    EXPECT_TRUE(Replies(*user, "/boss maybe").empty());
    const std::string log = server_.LogFileBytes();
    EXPECT_NE(log.find(std::string(text::kAdministratorMode)), std::string::npos);
    EXPECT_NE(log.find(std::string(text::kBossModeOff)), std::string::npos);
    // Of the two boss mode replies only the one for switching off is written to the log.
    EXPECT_EQ(log.find(std::string(text::kBossModeOn)), std::string::npos);
}

struct BossCommandCase {
    std::optional<std::string> settings;  // empty: no setting.ini
    std::string command;
    // Whether the command makes the user an administrator, not just whether some reply comes.
    bool welcomed;
};

void PrintTo(const BossCommandCase& c, std::ostream* out) {
    *out << c.settings.value_or("(no file)") << " " << c.command;
}

class BossCommandTest : public testing::TestWithParam<BossCommandCase> {};

TEST_P(BossCommandTest, SettingNamesTheCommandOrTurnsItOff) {
    ServerProcess::Options options;
    options.settings = GetParam().settings;
    ServerProcess server(options);
    auto user = LoggedInClient(server.Port(), "user");
    const std::vector<std::string> welcome{"Welcome!"};
    EXPECT_EQ(Replies(*user, GetParam().command) == welcome, GetParam().welcomed);
    // The second proof of rights: with one connection the list is a single line for an
    // administrator and nothing for a user.
    EXPECT_EQ(Replies(*user, "/list").size(), GetParam().welcomed ? 1u : 0u);
}

TEST(BossCommandOff, WithoutSettingsTheWordIsAnUnknownCommand) {
    ServerProcess server;
    auto user = LoggedInClient(server.Port(), "user");
    auto other = LoggedInClient(server.Port(), "other");
    EXPECT_TRUE(Replies(*user, "/tqii-").empty());
    // Connection 1 is the other client. It would lose its connection if the word had given rights,
    // and its echo below shows that it did not.
    EXPECT_TRUE(Replies(*user, "/kick 1").empty()) << "not an administrator";
    EXPECT_TRUE(ServerLines(UntilEcho(*other, "still here")).empty());
}

// A missing file, an empty file and an empty value all leave the command off. Naming /warp moves
// the right to that word, so /tqii- no longer works.
INSTANTIATE_TEST_SUITE_P(Settings, BossCommandTest,
                         testing::Values(BossCommandCase{std::nullopt, "/tqii-", false},
                                         BossCommandCase{"", "/tqii-", false},
                                         BossCommandCase{"[Setting]\nBossCommand=/tqii-\n", "/tqii-", true},
                                         BossCommandCase{"[Setting]\nBossCommand=\n", "/tqii-", false},
                                         BossCommandCase{"[Setting]\nBossCommand=/warp\n", "/tqii-", false},
                                         BossCommandCase{"[Setting]\nBossCommand=/warp\n", "/warp", true}));

}  // namespace
}  // namespace skarn::test
