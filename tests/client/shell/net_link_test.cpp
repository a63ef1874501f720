// The byte level of the network client against a loopback server: what it sends leaves in order
// without ever blocking the sender, and a link that stays silent or stuck counts as a lost server
// while one that answers late does not.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "client/shell/net_client.h"
#include "common/protocol/messages.h"
#include "common/protocol/stream_framer.h"
#include "common/time/millisecond_clock.h"
#include "tests/client/shell/loopback_server.h"

namespace skarn::client {

namespace {

namespace protocol = skarn::protocol;
using skarn::test::LoopbackServer;

constexpr uint32_t kShortLinkTimeout = 1000;

// A client of its own with the network thread's loop, until the server is lost or the test ends.
class LinkedClient {
public:
    explicit LinkedClient(LoopbackServer& server) {
        client.SetLinkTimeout(kShortLinkTimeout);
        connected = client.Connect(server.Address()) && server.Accept();
        loop = std::thread([this] {
            while (!stop.load()) {
                if (!client.ReceiveOnce()) {
                    lost.store(true);
                    return;
                }
            }
        });
    }
    ~LinkedClient() {
        stop.store(true);
        WaitLost();
    }
    // Waits for the loop to end (it ends by itself only on a lost server).
    bool WaitLost() {
        if (loop.joinable()) {
            loop.join();
        }
        return lost.load();
    }

    CNetClient client;
    bool connected = false;
    std::atomic<bool> stop{false};
    std::atomic<bool> lost{false};
    std::thread loop;
};

std::vector<protocol::Bytes> FramedAtServer(const std::vector<uint8_t>& bytes) {
    std::vector<protocol::Bytes> messages;
    protocol::StreamFramer framer(protocol::Direction::kToServer);
    framer.Feed(protocol::ByteSpan(bytes.data(), bytes.size()), [&](const protocol::FramedMessage& message) {
        messages.emplace_back(message.bytes.begin(), message.bytes.end());
    });
    return messages;
}

TEST(NetLinkTest, MessagesFromTwoThreadsLeaveWholeAndInTheirOrder) {
    LoopbackServer server;
    LinkedClient linked(server);
    ASSERT_TRUE(linked.connected);
    constexpr int kPerThread = 400;
    auto sendNumbered = [&](char thread) {
        for (int n = 0; n < kPerThread; ++n) {
            linked.client.Send(
                protocol::Chat{4, std::string(1, thread) + std::to_string(n) + std::string(200, '.')});
        }
    };
    std::thread other(sendNumbered, 'b');
    sendNumbered('a');
    other.join();

    std::vector<uint8_t> received;
    while (FramedAtServer(received).size() < 2 * kPerThread && server.ReadFor(2000, received)) {
    }
    int next[2] = {0, 0};
    for (const protocol::Bytes& bytes : FramedAtServer(received)) {
        const auto chat = protocol::Decode<protocol::Chat>(bytes);
        ASSERT_TRUE(chat.has_value());
        const int thread = chat->text[0] - 'a';
        ASSERT_TRUE(thread == 0 || thread == 1) << chat->text;
        EXPECT_EQ(chat->text.substr(1, chat->text.find('.') - 1), std::to_string(next[thread]));
        ++next[thread];
    }
    EXPECT_EQ(next[0], kPerThread);
    EXPECT_EQ(next[1], kPerThread);
    EXPECT_FALSE(linked.lost.load());
}

TEST(NetLinkTest, ASilentServerIsLostAfterTheLinkTimeOutAndSeesTheCloseAtOnce) {
    LoopbackServer server;
    LinkedClient linked(server);
    ASSERT_TRUE(linked.connected);
    server.Write(protocol::Encode(protocol::KeepAlive{}));
    EXPECT_TRUE(server.WaitClosed()) << "the client closes the silent link";
    EXPECT_TRUE(linked.WaitLost());
    EXPECT_GE(linked.client.LastLostSilence(), kShortLinkTimeout);
    EXPECT_TRUE(linked.client.TakeLostServer());
    EXPECT_FALSE(linked.client.TakeLostServer()) << "one report per loss";
}

TEST(NetLinkTest, ALinkThatKeepsTalkingWithinTheLimitIsNeverLost) {
    LoopbackServer server;
    LinkedClient linked(server);
    ASSERT_TRUE(linked.connected);
    // Three times the limit, with gaps of a little over half of it.
    const uint32_t start = skarn::MillisecondClock();
    while (skarn::MillisecondClock() - start < 3 * kShortLinkTimeout) {
        server.Write(protocol::Encode(protocol::KeepAlive{}));
        skarn::SleepMilliseconds(kShortLinkTimeout * 6 / 10);
    }
    EXPECT_FALSE(linked.lost.load());
    EXPECT_FALSE(linked.client.TakeLostServer());
}

TEST(NetLinkTest, ASilentServerBeforeItsFirstWordIsLeftToTheLoginTimeOut) {
    LoopbackServer server;
    LinkedClient linked(server);
    ASSERT_TRUE(linked.connected);
    std::vector<uint8_t> ignored;
    EXPECT_TRUE(server.ReadFor(static_cast<int>(2 * kShortLinkTimeout), ignored)) << "still open";
    EXPECT_FALSE(linked.lost.load());
}

TEST(NetLinkTest, SendsToAServerThatReadsNothingNeverBlockAndEndInALostServer) {
    LoopbackServer server;
    LinkedClient linked(server);
    ASSERT_TRUE(linked.connected);
    server.Write(protocol::Encode(protocol::KeepAlive{}));
    // Far more than the socket buffers and the queue take together; each send returns at once.
    const std::string text(8000, 'x');
    int sends = 0;
    while (!linked.lost.load() && sends < 20000) {
        linked.client.Send(protocol::Chat{4, text});
        ++sends;
        if (sends % 64 == 0) {
            // Keep the link talking, so that only the stuck queue can end it.
            server.Write(protocol::Encode(protocol::KeepAlive{}));
            skarn::SleepMilliseconds(1);
        }
    }
    EXPECT_TRUE(server.WaitClosed());
    EXPECT_TRUE(linked.WaitLost()) << sends << " sends";
    EXPECT_TRUE(linked.client.TakeLostServer());
}

TEST(NetLinkTest, TheClientsOwnCloseIsNoLostServer) {
    LoopbackServer server;
    LinkedClient linked(server);
    ASSERT_TRUE(linked.connected);
    server.Write(protocol::Encode(protocol::KeepAlive{}));
    linked.client.Disconnect();
    EXPECT_TRUE(server.WaitClosed());
    std::vector<uint8_t> ignored;
    server.ReadFor(static_cast<int>(2 * kShortLinkTimeout), ignored);
    EXPECT_FALSE(linked.lost.load());
    EXPECT_FALSE(linked.client.TakeLostServer());
}

}  // namespace

}  // namespace skarn::client
