// Slow, stalled and greedy peers against the real server: outbound queues, the login deadline and the
// limit of connections per address.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/protocol/messages.h"
#include "tests/support/lobby_helpers.h"
#include "tests/support/server_process.h"
#include "tests/support/test_client.h"

namespace skarn::test {
namespace {

using Clock = std::chrono::steady_clock;
using protocol::Bytes;

// Puts the section header before the settings, so callers pass only "Key=value" lines, each with
// its newline.
std::unique_ptr<ServerProcess> ServerWith(const std::string& settings) {
    ServerProcess::Options options;
    options.settings = "[Setting]\n" + settings;
    return std::make_unique<ServerProcess>(options);
}

Bytes ChatBytes(const std::string& text) {
    return protocol::Encode(protocol::Chat{.addressee = protocol::kChatToEverybody, .text = text});
}

// A client that logs in and then never reads, with a small receive buffer.
std::unique_ptr<TestClient> StalledClient(ServerProcess& server, const std::string& name) {
    auto client = std::make_unique<TestClient>(server.Port(),
                                               TestClient::Options{.receiveBuffer = 4096, .neverRead = true});
    client->SendBytes(TestClient::LoginBytes(name, protocol::kProgramVersion));
    // This client never reads an answer, so the server's log is what shows that the login went
    // through.
    EXPECT_TRUE(server.WaitForLine("Login (Name = " + name + ")", 10s));
    return client;
}

// The numbers of the "seq N" chat lines a client received, in order.
std::vector<int> SequenceNumbers(TestClient& client, int expected, std::chrono::seconds limit) {
    std::vector<int> numbers;
    const auto end = Clock::now() + limit;
    // Ends at the expected count or at the time limit, whichever comes first. A short result isn't
    // reported here; it shows when the caller compares it with ZeroTo.
    while (static_cast<int>(numbers.size()) < expected && Clock::now() < end) {
        const auto line = client.WaitFor<protocol::ChatLine>(protocol::ChatLine::kOpcode, 1s);
        if (line && line->text.starts_with("seq ")) {
            // stoi stops at the space before the padding, so "seq 12 qqq" gives 12.
            numbers.push_back(std::stoi(line->text.substr(4)));
        }
    }
    return numbers;
}

// Comparing with this list catches a lost, repeated or swapped message in one check.
std::vector<int> ZeroTo(int count) {
    std::vector<int> numbers(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        numbers[static_cast<size_t>(i)] = i;
    }
    return numbers;
}

// Sends "seq 0" .. "seq count-1", each padded to about 2 KB.
void SendSequence(TestClient& sender, int count) {
    for (int i = 0; i < count; ++i) {
        sender.SendBytes(ChatBytes("seq " + std::to_string(i) + " " + std::string(2000, 'q')));
    }
}

// Forty clients that don't read and one that floods must not slow down a probe, whose chat echoes
// are timed for 30 seconds. The slowest echo has to stay under 100 ms.
TEST(SendQueueTest, StalledReadersAndAChatFloodNeverHoldUpAProbesEcho) {
    constexpr int kStalled = 40;
    constexpr auto kRun = 30s;
    constexpr auto kWorstEcho = 100ms;
    auto server = ServerWith("SendQueueLimit=16384\n");
    std::vector<std::unique_ptr<TestClient>> stalled;
    for (int i = 0; i < kStalled; ++i) {
        stalled.push_back(StalledClient(*server, "stalled" + std::to_string(i)));
    }
    auto probe = LoggedInClient(server->Port(), "probe");
    auto flooder = LoggedInClient(server->Port(), "flooder");
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        const Bytes chat = ChatBytes(std::string(2000, 'f'));
        for (int round = 0; flooding; ++round) {
            // One chat every 5 ms is at most 200 a second, and the keep-alives below then go out
            // about every half second.
            flooder->SendBytes(chat);
            // The stalled ones never read, but they keep their connections alive, as an attacker would.
            if (round % 100 == 0) {
                for (auto& client : stalled) {
                    client->Send(protocol::KeepAlive{});
                }
            }
            std::this_thread::sleep_for(5ms);
        }
    });
    Clock::duration worst{};
    int echoes = 0;
    for (const auto end = Clock::now() + kRun; Clock::now() < end; ++echoes) {
        const std::string tag = "probe " + std::to_string(echoes);
        const auto sent = Clock::now();
        probe->SendBytes(ChatBytes(tag));
        // The probe also receives the flood, so it reads on until its own tag comes. The time
        // measured includes getting through those lines.
        for (;;) {
            const auto line = probe->WaitFor<protocol::ChatLine>(protocol::ChatLine::kOpcode, 10s);
            ASSERT_TRUE(line) << "no echo of " << tag;
            if (line->text == tag) {
                break;
            }
        }
        worst = std::max(worst, Clock::now() - sent);
        std::this_thread::sleep_for(50ms);
    }
    // The flood thread uses the stalled clients and the flooder, so it must end before they are
    // destroyed.
    flooding = false;
    flood.join();
    EXPECT_LT(worst, kWorstEcho) << "worst echo of " << echoes << " in "
                                 << std::chrono::duration_cast<std::chrono::milliseconds>(worst).count()
                                 << " ms";
    // Exactly one overflow line for each stalled client: the probe and the flooder were not
    // dropped, and no connection reported it twice.
    EXPECT_EQ(server->CountLines("Send overflow"), static_cast<size_t>(kStalled));
    EXPECT_EQ(server->CountLines("Signal timeout"), 0u);
    for (const char* name : {"probe", "flooder"}) {
        EXPECT_EQ(server->CountLines(std::string("Login (Name = ") + name + ")"), 1u);
    }
}

TEST(SendQueueTest, OverflowLineComesBeforeTheCloseOfTheSameConnection) {
    auto server = ServerWith("SendQueueLimit=16384\n");
    auto stuck = StalledClient(*server, "stuck");
    auto talker = LoggedInClient(server->Port(), "talker");
    const Bytes chat = ChatBytes(std::string(2000, 'x'));
    // The zero wait only looks at the lines so far, so sending stops soon after the overflow; 4000
    // messages bound the loop if it never comes.
    for (int i = 0; i < 4000 && !server->WaitForLine("#0 Send overflow", 0ms); ++i) {
        talker->SendBytes(chat);
    }
    const auto overflow = server->WaitForLine("#0 Send overflow", 5s);
    ASSERT_TRUE(overflow);
    // The search starts one line after the overflow, so a close logged before it would not be
    // found. The last check starts after the close in the same way.
    const auto close = server->WaitForLine("#0 Close", 5s, *overflow + 1);
    ASSERT_TRUE(close);
    // Nothing of connection #0 follows its close.
    EXPECT_FALSE(server->WaitForLine("#0 ", 500ms, *close + 1));
}

TEST(SendQueueTest, SlowReaderThatKeepsUpIsNeverDropped) {
    constexpr int kMessages = 300;
    // The small queue limit makes the test strict: 300 messages of about 1 KB pass in all, far
    // more than 16384, so the queue has to drain as it fills.
    auto server = ServerWith("SendQueueLimit=16384\nSendTimeout=2\n");
    TestClient slow(server->Port(), {.receiveBuffer = 4096, .readPause = 5ms});
    ASSERT_EQ(slow.Login("slow"), 0);
    auto sender = LoggedInClient(server->Port(), "sender");
    // About 100 KB/s, well within what the slow reader takes.
    for (int i = 0; i < kMessages; ++i) {
        sender->SendBytes(ChatBytes("seq " + std::to_string(i) + " " + std::string(1000, 'q')));
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(SequenceNumbers(slow, kMessages, 30s), ZeroTo(kMessages));
    EXPECT_EQ(server->CountLines("Send overflow"), 0u);
}

TEST(SendQueueTest, OrderIsKeptAcrossAFullSocketAndQueue) {
    constexpr int kMessages = 100;
    // The send timeout is far longer than the pause in reading, so the pause alone doesn't end the
    // connection.
    auto server = ServerWith("SendTimeout=30\n");
    TestClient paused(server->Port(), {.receiveBuffer = 4096});
    ASSERT_EQ(paused.Login("paused"), 0);
    auto sender = LoggedInClient(server->Port(), "sender");
    paused.PauseReading(true);
    // About 200 KB: more than the socket buffers hold, less than the queue limit.
    SendSequence(*sender, kMessages);
    // The echo follows the sequence on the same connection, so the server has taken all 100
    // messages from the sender while the other client still reads nothing.
    UntilEcho(*sender, "all sent");
    std::this_thread::sleep_for(1s);
    paused.PauseReading(false);
    EXPECT_EQ(SequenceNumbers(paused, kMessages, 30s), ZeroTo(kMessages));
    EXPECT_EQ(server->CountLines("Send overflow"), 0u);
}

TEST(SendQueueTest, ConnectionThatNeverLogsInIsClosedAtTheDeadline) {
    auto server = ServerWith("LoginTimeout=2\n");
    // Taken before the client connects, so the time measured can't come out shorter than the
    // server's own wait.
    const auto start = Clock::now();
    // Connected first, so it is #0 and the player is #1 in the log lines below.
    TestClient idle(server->Port());
    TestClient player(server->Port());
    ASSERT_EQ(player.Login("player"), 0);
    const auto timedOut = server->WaitForLine("#0 Login timeout", 10s);
    ASSERT_TRUE(timedOut);
    EXPECT_GE(Clock::now() - start, 2s);
    EXPECT_TRUE(server->WaitForLine("#0 Close", 5s, *timedOut + 1));
    EXPECT_TRUE(idle.WaitClosed(5s));
    EXPECT_GT(idle.KeepAlivesReceived(), 0) << "it answered the keep-alives and still went";
    EXPECT_EQ(server->CountLines("#1 "), 2u) << "the player stays: only its Connected and Login lines";
}

TEST(SendQueueTest, WithoutALoginDeadlineAnAnsweringConnectionStays) {
    auto server = ServerWith("LoginTimeout=0\n");
    TestClient idle(server->Port());
    // Four seconds is twice the deadline used in the test above, so a deadline of that length
    // would have shown.
    EXPECT_FALSE(idle.WaitClosed(4s));
    EXPECT_EQ(server->CountLines("Login timeout"), 0u);
}

TEST(SendQueueTest, NinthConnectionFromOneAddressIsRefusedButTheTrustedOneIsNotLimited) {
    auto server = std::make_unique<ServerProcess>();
    const uint16_t port = server->Port();
    std::vector<std::unique_ptr<TestClient>> remote;
    for (int i = 0; i < 8; ++i) {
        remote.push_back(
            std::make_unique<TestClient>(port, TestClient::Options{.sourceAddress = "127.0.0.2"}));
    }
    // All eight must be connected before the ninth tries, or the refusal could fall on another
    // one.
    ASSERT_TRUE(server->WaitForLine("#7 Connected by 127.0.0.2"));
    TestClient ninth(port, {.sourceAddress = "127.0.0.2"});
    EXPECT_TRUE(server->WaitForLine("Refused 127.0.0.2: too many connections"));
    EXPECT_TRUE(ninth.WaitClosed(5s));
    // The refused one never took a slot.
    std::vector<std::unique_ptr<TestClient>> local;
    for (int i = 0; i < 12; ++i) {
        local.push_back(std::make_unique<TestClient>(port));
    }
    // The eight remote clients hold slots 0 to 7, so twelve more fill 8 to 19. Had the refused one
    // taken a slot, the last would be #20.
    EXPECT_TRUE(server->WaitForLine("#19 Connected by 127.0.0.1"));
    EXPECT_EQ(server->CountLines("Refused"), 1u);
    // One of the eight leaves: there is room for one more.
    remote[0]->Close();
    // The place is free again only when the server has closed the connection, so the next client
    // waits for that line.
    const auto closed = server->WaitForLine("#0 Close");
    ASSERT_TRUE(closed);
    TestClient again(port, {.sourceAddress = "127.0.0.2"});
    // The first client left an identical line in the log, so the search has to start after the
    // close.
    EXPECT_TRUE(server->WaitForLine("#0 Connected by 127.0.0.2", 5s, *closed + 1));
    EXPECT_FALSE(again.WaitClosed(1s));
    EXPECT_EQ(server->CountLines("Refused"), 1u);
}

// Logs in and enters team `team` of channel 0, which a host created; the entrant's place.
std::unique_ptr<TestClient> Entrant(uint16_t port, const std::string& name, uint8_t team,
                                    TestClient::Options options = {}) {
    auto client = std::make_unique<TestClient>(port, options);
    EXPECT_EQ(client->Login(name), 0);
    client->Send(protocol::EnterChannel{.channel = 0,
                                        .team = team,
                                        .atk = 40,
                                        .def = 30,
                                        .spd = 30,
                                        .weapon1 = protocol::weapon::kBeam,
                                        .weapon2 = protocol::weapon::kMissile,
                                        .password = ""});
    // Waiting for the acceptance means that the caller gets a client already in the channel, so
    // later entrants are relayed to it.
    EXPECT_TRUE(client->WaitFor(protocol::EnterAccepted::kOpcode));
    return client;
}

// Arrival times of the relayed Course messages at one client, collected until stopped.
class CourseWatch {
public:
    // The thread holds the addresses of this object and the client, so neither may move or end
    // before it is joined. StopAfter has to run once before destruction, since destroying a thread
    // that is still joinable ends the program.
    explicit CourseWatch(TestClient& client)
        : thread_([this, &client] {
              while (!stop_) {
                  // The short wait lets the loop see the stop flag within about 50 ms, even when
                  // nothing arrives.
                  if (const auto message = client.Next(50ms);
                      message && OpcodeOf(*message) == protocol::Course::kOpcode) {
                      std::lock_guard lock(mutex_);
                      arrivals_.push_back(Clock::now());
                  }
              }
          }) {}
    // Stops once `count` arrived or the time is up, and returns the arrivals.
    std::vector<Clock::time_point> StopAfter(int count, std::chrono::seconds limit) {
        for (const auto end = Clock::now() + limit; Arrived() < count && Clock::now() < end;) {
            std::this_thread::sleep_for(20ms);
        }
        stop_ = true;
        thread_.join();
        // No lock is needed here, as the only writer has been joined.
        return arrivals_;
    }

private:
    int Arrived() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(arrivals_.size());
    }

    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Clock::time_point> arrivals_;
    // Declared last, so the flag, the mutex and the list exist before the thread starts to use
    // them.
    std::thread thread_;
};

// Arrivals at 0, 100 and 400 ms give 300 ms. Fewer than two arrivals give zero, so callers must
// check the count as well.
Clock::duration LongestGap(const std::vector<Clock::time_point>& arrivals) {
    Clock::duration longest{};
    for (size_t i = 1; i < arrivals.size(); ++i) {
        longest = std::max(longest, arrivals[i] - arrivals[i - 1]);
    }
    return longest;
}

// Three senders and one stalled player share a battle. The 60 rounds last about 6 seconds, and the
// player stops reading from about second 1 to second 5, so there is traffic before, during and
// after the stall.
TEST(SendQueueTest, StalledPlayerInBattleFreezesNobodyAndStaysWhenHisLinkComesBack) {
    constexpr int kRounds = 60;
    constexpr auto kRoundPause = 100ms;
    constexpr auto kStall = 4s;
    ServerProcess server;
    const uint16_t port = server.Port();
    TestClient host(port);
    ASSERT_EQ(host.Login("host"), 0);
    host.Send(protocol::CreateChannel{.channel = 0,
                                      .name = "Arena",
                                      .teams = {"Red", "Blue", "Green", "Gold"},
                                      .password = "",
                                      .maxEn = 500,
                                      .weaponSettings = {18, 10, 20, 5, 30, 3, 0, 0},
                                      .options = 0});
    ASSERT_TRUE(host.WaitFor(protocol::ChannelInfo::kOpcode));
    std::vector<std::unique_ptr<TestClient>> senders;
    for (uint8_t team = 0; team < 3; ++team) {
        senders.push_back(Entrant(port, "player" + std::to_string(team), team));
    }
    auto stalled = Entrant(port, "stalled", 3, {.receiveBuffer = 4096});
    // Entering a channel sends courses too. These echoes drain them after the last entry, so the
    // watches count only the moves sent below.
    UntilEcho(*stalled, "entered");
    for (auto& sender : senders) {
        UntilEcho(*sender, "entered");
    }
    std::vector<std::unique_ptr<CourseWatch>> watches;
    for (auto& sender : senders) {
        watches.push_back(std::make_unique<CourseWatch>(*sender));
    }
    auto stalledWatch = std::make_unique<CourseWatch>(*stalled);
    // Each round every sender moves and says about 1 KB: some 120 KB pile up for the stalled player,
    // far more than the socket buffers take and less than the queue limit.
    const Bytes chat = ChatBytes(std::string(1000, 'c'));
    const auto stallStart = Clock::now() + 1s;
    bool stalling = false;
    for (int round = 0; round < kRounds; ++round) {
        const auto now = Clock::now();
        // The stall happens once: after reading resumes, the time is already past its end and this
        // condition can't hold again.
        if (!stalling && now >= stallStart && now < stallStart + kStall) {
            stalled->PauseReading(true);
            stalling = true;
        } else if (stalling && now >= stallStart + kStall) {
            stalled->PauseReading(false);
            stalling = false;
        }
        for (auto& sender : senders) {
            sender->Send(protocol::Course{.owner = 0,
                                          .unit = 0,
                                          .x = 3000,
                                          .y = 5880,
                                          .heading = 0,
                                          .destinationX = 2000,
                                          .destinationY = 5000,
                                          .speedFactor = 5});
            sender->SendBytes(chat);
        }
        std::this_thread::sleep_for(kRoundPause);
    }
    // Repeated in case the rounds ended before the resume above was reached; without it the last
    // watch would wait in vain.
    stalled->PauseReading(false);
    // 60 rounds by 3 senders make 180 courses. Each client is expected to get all of them, the
    // senders their own included.
    const int copies = kRounds * static_cast<int>(senders.size());
    for (auto& watch : watches) {
        const auto arrivals = watch->StopAfter(copies, 30s);
        EXPECT_EQ(static_cast<int>(arrivals.size()), copies);
        // A gap of a second is ten round pauses, so ordinary delays pass while a relay held up for
        // the 4-second stall fails.
        EXPECT_LT(LongestGap(arrivals), 1s) << "a sender's relay stopped during the stall";
    }
    EXPECT_EQ(static_cast<int>(stalledWatch->StopAfter(copies, 30s).size()), copies)
        << "the stalled player got every copy";
    EXPECT_EQ(server.CountLines("Send overflow"), 0u);
    // Checked while all clients are still connected, so a close line could only come from the
    // server dropping one.
    EXPECT_EQ(server.CountLines("Close"), 0u);
}

}  // namespace
}  // namespace skarn::test
