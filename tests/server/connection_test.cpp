/*
 * Drives a running server from outside, through its port, its console input and signals, and
 * judges it by the messages clients receive and the lines it logs. Every test starts its own
 * ServerProcess, so slots count from zero there and the "#N" of an expected log line follows from
 * the order in which the clients connect. WaitForLine yields the index of the line it found;
 * passing that index to a later wait proves the order of two events, not just that both occurred.
 * Tests with fixed slot numbers break if their clients connect in another order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/protocol/messages.h"
#include "tests/support/server_process.h"
#include "tests/support/test_client.h"

namespace skarn::test {
namespace {

using protocol::Bytes;
using Clock = std::chrono::steady_clock;

// Encodes the chat that the tests send from the lobby. The server relays it to the sender too, so
// a lone client can check its own text.
Bytes ChatBytes(const std::string& text) {
    return protocol::Encode(protocol::Chat{.addressee = 4, .text = text});
}

std::string AsString(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Lines of the log file, time stamps included.
std::vector<std::string> LogFileLines(const ServerProcess& server) {
    std::vector<std::string> lines;
    const std::string bytes = server.LogFileBytes();
    // A last line without a newline makes end npos; substr then clips the huge count to the rest
    // of the text, and start jumps to the size to end the loop. "a\nbc" gives "a" with start 2,
    // then "bc" with start 4. A trailing newline adds no empty line.
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = bytes.find('\n', start);
        lines.push_back(bytes.substr(start, end - start));
        start = end == std::string::npos ? bytes.size() : end + 1;
    }
    return lines;
}

TEST(ServerStartTest, LogFileBeginsWithStartupAndItsOwnName) {
    ServerProcess server;
    server.Port();
    const std::vector<std::string> lines = LogFileLines(server);
    ASSERT_GE(lines.size(), 2u);
    const std::string stamp = R"(\(\d\d/\d\d/\d\d, \d\d:\d\d:\d\d\) )";
    // regex_match has to cover the whole line, so extra text after the version fails as well.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(stamp + "Startup Skarn Server v0\\.357c"))) << lines[0];
    std::smatch name;
    // Group 1 captures the path between the quotes, which is relative to the server's folder. The
    // backslash before the closing quote keeps the characters )" from ending the raw string too
    // early.
    ASSERT_TRUE(
        std::regex_match(lines[1], name, std::regex(stamp + R"(Logfile is "(Log/\d{6}_\d{4}\.txt)\")")))
        << lines[1];
    EXPECT_TRUE(std::filesystem::exists(server.Folder() / name[1].str()));
}

TEST(ServerStartTest, WithoutOptionsTheServiceStaysClosed) {
    ServerProcess::Options closed;
    closed.arguments = {"--headless"};
    ServerProcess server(closed);
    ASSERT_TRUE(server.WaitForLine("Logfile is"));
    server.SendConsoleLine("/open");
    // No port was given, so the server tries 24500. Another program on the test machine may hold
    // that port, hence a bind error is accepted as well.
    EXPECT_TRUE(server.WaitForLine("Listen start  PORT:24500") || server.WaitForLine("Socket bind error"));
    // Both counts are 1 after a successful open and 0 after a bind error; listening on a different
    // port would make them differ.
    EXPECT_EQ(server.CountLines("Listen start"), server.CountLines("PORT:24500"));
}

// The first server holds the port for the whole test, because it is declared first and so
// destroyed last. The second must survive the failed bind and still obey its console.
TEST(ServerStartTest, PortInUseLogsBindErrorAndCloseStillWorks) {
    ServerProcess first;
    ServerProcess::Options options;
    options.arguments = {"--headless", "--open", "--port", std::to_string(first.Port())};
    ServerProcess second(options);
    ASSERT_TRUE(second.WaitForLine("Socket bind error"));
    EXPECT_EQ(second.CountLines("Listen start"), 0u);
    second.SendConsoleLine("/close");
    EXPECT_TRUE(second.WaitForLine("Socket Close"));
}

TEST(ConnectionTest, GreetsWithKeepAliveAfterTheFirstSilentWaitAndAcceptsTheLogin) {
    ServerProcess server;
    // Taken before connecting, so the measured span includes the server's whole wait and a slow
    // machine cannot break the lower bound.
    const auto connected = Clock::now();
    // With answers switched off, the client sends nothing before its login, and the KeepAlive can
    // only come from the server's own wait.
    TestClient client(server.Port(), {.answerKeepAlive = false});
    ASSERT_TRUE(client.WaitFor(protocol::KeepAlive::kOpcode, 3s));
    EXPECT_GE(Clock::now() - connected, 250ms);
    EXPECT_EQ(client.Login("alice"), 0);
    EXPECT_TRUE(server.WaitForLine("#0 Login (Name = alice)"));
}

// Holds the raw seven bytes of a version field, zero bytes included.
struct RefusedVersion {
    std::string field;
};

// Goes through gtest's string printer, which escapes the zero bytes; otherwise a failure would
// show the parameter as a plain byte dump.
void PrintTo(const RefusedVersion& version, std::ostream* out) {
    *out << testing::PrintToString(version.field);
}

class RefusedVersionTest : public testing::TestWithParam<RefusedVersion> {};

TEST_P(RefusedVersionTest, GetsResultTwoThenLoginErrorAndClose) {
    ServerProcess server;
    TestClient client(server.Port());
    client.SendBytes(TestClient::LoginBytes("bob", GetParam().field));
    const auto result = client.WaitFor<protocol::LoginResult>(protocol::LoginResult::kOpcode);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->result, protocol::login_result::kVersionDiffers);
    EXPECT_TRUE(client.WaitClosed());
    const auto error = server.WaitForLine("#0 Login Error");
    ASSERT_TRUE(error);
    // The search starts on the line after the error, so the close has to be logged later than the
    // refusal.
    EXPECT_TRUE(server.WaitForLine("#0 Close", 5s, *error + 1));
}

// The length 7 is spelled out because a string built from a plain literal stops at the first zero.
// Accepted is "0.357c" plus a zero byte; the cases lack the letter, end in a non-zero byte, and
// carry another number.
INSTANTIATE_TEST_SUITE_P(Versions, RefusedVersionTest,
                         testing::Values(RefusedVersion{std::string("0.357\0\0", 7)},
                                         RefusedVersion{std::string("0.357cX", 7)},
                                         RefusedVersion{std::string("0.358c\0", 7)}));

// Two limits meet here: 120 logged-in players and 124 connection slots. The 121st client still
// gets slot 120 and hears why it is refused, while a connection beyond slot 123 is closed without
// any message.
TEST(ConnectionTest, FullServerRefusesTheHundredTwentyFirstAndClosesConnectionsBeyondTheSlots) {
    ServerProcess server;
    const uint16_t port = server.Port();
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 120; ++i) {
        clients.push_back(std::make_unique<TestClient>(port));
        ASSERT_EQ(clients.back()->Login("p" + std::to_string(i)), 0) << i;
    }
    TestClient full(port);
    EXPECT_EQ(full.Login("late"), protocol::login_result::kServerFull);
    EXPECT_TRUE(full.WaitClosed());
    EXPECT_TRUE(server.WaitForLine("#120 Login Error"));
    // Slot 120 has to be free again, or only three of the four waiting clients below would find a
    // slot.
    EXPECT_TRUE(server.WaitForLine("#120 Close"));

    // 124 slots busy (120 logged in, 4 waiting), then 10 more that are closed at once.
    std::vector<std::unique_ptr<TestClient>> waiting;
    for (int i = 0; i < 4; ++i) {
        waiting.push_back(std::make_unique<TestClient>(port));
    }
    ASSERT_TRUE(server.WaitForLine("#123 Connected by"));
    for (int i = 0; i < 10; ++i) {
        TestClient extra(port, {.answerKeepAlive = false});
        EXPECT_TRUE(extra.WaitClosed(3s)) << i;
        // No KeepAlive at all shows that the connection was turned away at once and not first
        // given a slot and a silent wait.
        EXPECT_EQ(extra.KeepAlivesReceived(), 0);
    }
    // The server still works: a lobby chat reaches the others, and a freed slot takes a new login.
    clients[0]->TakeAll();
    clients[1]->SendBytes(ChatBytes("still here"));
    const auto line = clients[0]->WaitFor<protocol::ChatLine>(protocol::ChatLine::kOpcode);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "still here");
    // Destroying the client ends its connection. That leaves 119 players, so the new login below
    // has a place among the 120 as well as a slot.
    clients[5].reset();
    ASSERT_TRUE(server.WaitForLine("#5 Close"));
    waiting.clear();
    ASSERT_TRUE(server.WaitForLine("#123 Close"));
    TestClient again(port);
    EXPECT_EQ(again.Login("again"), 0);
    EXPECT_EQ(server.CountLines("Caught exception"), 0u);
}

// Twenty unanswered KeepAlives within 6 to 10 seconds mean one every 300 to 500 ms. Both clients
// connect at nearly the same time, so the answering one shows that the replies make the difference
// and not the age of the connection.
TEST(ConnectionTest, SilentClientIsDroppedAfterTwentyKeepAlivesAndAnAnsweringOneStays) {
    ServerProcess server;
    const uint16_t port = server.Port();
    const auto start = Clock::now();
    TestClient silent(port, {.answerKeepAlive = false});
    TestClient answering(port, {.answerKeepAlive = true});
    // The wait is longer than the 10 s allowed below, so a drop that comes slightly late is
    // reported with its real duration.
    ASSERT_TRUE(silent.WaitClosed(12s));
    const auto silentFor = Clock::now() - start;
    EXPECT_EQ(silent.KeepAlivesReceived(), 20);
    EXPECT_GE(silentFor, 6s);
    EXPECT_LT(silentFor, 10s);
    const auto timeout = server.WaitForLine("Signal timeout");
    ASSERT_TRUE(timeout);
    const std::string line = server.Lines()[*timeout];
    // Takes two characters, such as "#0", which is enough because two clients can only hold slots
    // 0 and 1. Reading the slot from the log avoids assuming which of them was accepted first.
    const std::string slot = line.substr(line.find('#'), 2);
    EXPECT_TRUE(server.WaitForLine(slot + " Close", 5s, *timeout + 1));

    while (Clock::now() - start < 8500ms) {
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_FALSE(answering.WaitClosed(0ms));
    // 25 is more than the 20 that ended the silent client; reaching it in 8.5 s needs one
    // KeepAlive at least every 340 ms.
    EXPECT_GE(answering.KeepAlivesReceived(), 25);
    EXPECT_EQ(server.CountLines("Signal timeout"), 1u);
}

TEST(ConnectionTest, LoginAndChatInOneWriteAreBothHandled) {
    ServerProcess server;
    TestClient client(server.Port());
    Bytes block = TestClient::LoginBytes("carol", std::string("0.357c\0", 7));
    const Bytes chat = ChatBytes("hello");
    // One buffer carries both messages, so bytes that follow a login in the same read must be kept
    // and parsed. The name in the chat line shows that the login took effect first.
    block.insert(block.end(), chat.begin(), chat.end());
    client.SendBytes(block);
    const auto result = client.WaitFor<protocol::LoginResult>(protocol::LoginResult::kOpcode);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->result, 0);
    const auto line = client.WaitFor<protocol::ChatLine>(protocol::ChatLine::kOpcode);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "hello");
    EXPECT_EQ(line->name, "carol");
}

TEST(ConnectionTest, LoginSplitOverTwoWritesAndGarbageBeforeItLogIn) {
    ServerProcess server;
    const uint16_t port = server.Port();
    const Bytes login = TestClient::LoginBytes("dave", std::string("0.357c\0", 7));

    // Answering the KeepAlive would put its bytes inside the login.
    TestClient split(port, {.answerKeepAlive = false});
    // The cut after 11 bytes falls inside the login. The server has to hold this part across its
    // silent wait and join the rest to it.
    split.SendBytes(Bytes(login.begin(), login.begin() + 11));
    ASSERT_TRUE(split.WaitFor(protocol::KeepAlive::kOpcode, 2s));  // the first part arrived alone
    split.SendBytes(Bytes(login.begin() + 11, login.end()));
    const auto splitResult = split.WaitFor<protocol::LoginResult>(protocol::LoginResult::kOpcode);
    ASSERT_TRUE(splitResult);
    EXPECT_EQ(splitResult->result, 0);

    TestClient garbage(port, {.answerKeepAlive = false});
    garbage.SendRaw("xyz\x01\x02\xff");
    // The wait keeps the garbage and the login in separate reads, so the server must skip the
    // unknown bytes and still find the start of the login.
    ASSERT_TRUE(garbage.WaitFor(protocol::KeepAlive::kOpcode, 2s));
    garbage.SendBytes(login);
    const auto garbageResult = garbage.WaitFor<protocol::LoginResult>(protocol::LoginResult::kOpcode);
    ASSERT_TRUE(garbageResult);
    EXPECT_EQ(garbageResult->result, 0);
    // Slot 1, because the split client still holds slot 0. Both are logged in as "dave", so a
    // duplicate name is no reason for refusal.
    EXPECT_TRUE(server.WaitForLine("#1 Login (Name = dave)"));
}

TEST(ConnectionTest, ClientVanishingMidMessageLeavesNothingBehind) {
    ServerProcess server;
    const uint16_t port = server.Port();
    TestClient watcher(port);
    ASSERT_EQ(watcher.Login("watcher"), 0);
    {
        TestClient vanishing(port);
        ASSERT_EQ(vanishing.Login("gone"), 0);
        const Bytes chat = ChatBytes("never finished");
        // Nine bytes are less than the whole chat, so the server is left with an incomplete
        // message when the connection ends.
        vanishing.SendBytes(Bytes(chat.begin(), chat.begin() + 9));
        vanishing.Close();
    }
    ASSERT_TRUE(server.WaitForLine("#1 Close"));
    const auto left = watcher.WaitFor<protocol::MemberLeft>(protocol::MemberLeft::kOpcode);
    ASSERT_TRUE(left);
    // The index in the message is the slot number that the log writes as "#1".
    EXPECT_EQ(left->index, 1);
    const auto counts = watcher.WaitFor<protocol::LobbyCounts>(protocol::LobbyCounts::kOpcode);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->lobby, 1);
    // The unfinished chat must not have been relayed, not even in part.
    for (const Bytes& message : watcher.TakeAll()) {
        EXPECT_NE(OpcodeOf(message), protocol::ChatLine::kOpcode) << AsString(message);
    }

    // This client takes over slot 1. Bytes left there by the vanished one would stand in front of
    // its login and could spoil it.
    TestClient next(port);
    EXPECT_EQ(next.Login("next"), 0);
    EXPECT_TRUE(server.WaitForLine("#1 Login (Name = next)"));
    EXPECT_EQ(server.CountLines("Caught exception"), 0u);
}

TEST(ConnectionTest, CloseThenOpenStartsSlotsAgainAtZero) {
    ServerProcess server;
    const uint16_t port = server.Port();
    TestClient first(port);
    TestClient second(port);
    ASSERT_EQ(first.Login("first"), 0);
    ASSERT_EQ(second.Login("second"), 0);
    server.SendConsoleLine("/close");
    EXPECT_TRUE(first.WaitClosed());
    EXPECT_TRUE(second.WaitClosed());
    const auto closed = server.WaitForLine("Socket Close");
    ASSERT_TRUE(closed);
    server.SendConsoleLine("/open");
    // Starts at the close, since the first opening logged the same text. The port is read again
    // because reopening may choose another one.
    const auto listening = server.WaitForLine("Listen start  PORT:", 5s, *closed);
    ASSERT_TRUE(listening);
    const std::string line = server.Lines()[*listening];
    // Adding 5 skips "PORT:", and stoi stops at the first character that is not a digit.
    const auto reopened = static_cast<uint16_t>(std::stoi(line.substr(line.find("PORT:") + 5)));
    TestClient third(reopened);
    EXPECT_EQ(third.Login("third"), 0);
    EXPECT_TRUE(server.WaitForLine("#0 Login (Name = third)", 5s, *listening));
}

TEST(ConnectionTest, SigtermClosesCleanlyAndEndOfInputKeepsRunning) {
    ServerProcess server;
    TestClient client(server.Port());
    ASSERT_EQ(client.Login("erin"), 0);
    server.CloseConsoleInput();
    const int keepAlives = client.KeepAlivesReceived();
    // Two more KeepAlives prove that the server outlived the end of its input. WaitClosed serves
    // as the pause between looks and fails the test if the connection drops.
    while (client.KeepAlivesReceived() < keepAlives + 2) {
        ASSERT_FALSE(client.WaitClosed(100ms));
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitExit(), 0);
    EXPECT_TRUE(client.WaitClosed());
    // Read after the exit, when no further line can follow, so the last one is final.
    const std::vector<std::string> lines = server.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Socket Close"), std::string::npos) << lines.back();
}

TEST(ConnectionTest, PeerThatStopsReadingIsDroppedWithSendOverflow) {
    ServerProcess server;
    const uint16_t port = server.Port();
    TestClient stuck(port, {.receiveBuffer = 4096, .neverRead = true});
    // Sent as plain bytes because Login would wait for a result that this client does not read;
    // the log confirms the login instead.
    stuck.SendBytes(TestClient::LoginBytes("stuck", std::string("0.357c\0", 7)));
    ASSERT_TRUE(server.WaitForLine("#0 Login (Name = stuck)"));
    TestClient talker(port);
    ASSERT_EQ(talker.Login("talker"), 0);
    const std::string text(1900, 'x');
    const Bytes chat = ChatBytes(text);
    // Every chat is also relayed to the stuck client, whose small receive buffer soon fills, so
    // the data piles up on the server's side. Up to 4000 chats of 1900 characters offer about 7.6
    // MB; the check with 0 ms ends the loop as soon as the overflow is logged.
    for (int i = 0; i < 4000 && !server.WaitForLine("#0 Send overflow", 0ms); ++i) {
        talker.SendBytes(chat);
    }
    const auto timedOut = server.WaitForLine("#0 Send overflow", 5s);
    ASSERT_TRUE(timedOut);
    EXPECT_TRUE(server.WaitForLine("#0 Close", 5s, *timedOut + 1));
    // The overflow has to be what ended the connection; a line here would mean that a client had
    // reached the KeepAlive limit.
    EXPECT_EQ(server.CountLines("Signal timeout"), 0u);
    // The talker is still served.
    talker.TakeAll();
    talker.SendBytes(ChatBytes("after"));
    bool found = false;
    // Echoes of the long chats may still arrive, so they are skipped until "after" appears. Five
    // seconds without a chat line end the loop and fail the test.
    while (auto line = talker.WaitFor<protocol::ChatLine>(protocol::ChatLine::kOpcode, 5s)) {
        if (line->text == "after") {
            found = true;
            break;
        }
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace skarn::test
