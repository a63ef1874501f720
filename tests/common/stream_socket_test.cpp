/*
 * Tests SendAll on real local sockets and ResolveIPv4 on plain input. SocketPair supplies a
 * non-blocking sending end and a peer that the test reads, ignores or closes, which leads to the
 * three outcomes sent, timed out and failed.
 */
#include "common/net/stream_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace skarn::net {
namespace {

// A connected pair of local stream sockets; the sending end is non-blocking, as the programs' are.
class SocketPair {
public:
    SocketPair() {
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_), 0);
        fcntl(ends_[0], F_SETFL, fcntl(ends_[0], F_GETFL, 0) | O_NONBLOCK);
    }
    ~SocketPair() {
        // Close sets the descriptor to -1, so an end that the test has already closed is not
        // closed a second time.
        CloseSender();
        ClosePeer();
    }
    int Sender() const { return ends_[0]; }
    int Peer() const { return ends_[1]; }
    void CloseSender() { Close(ends_[0]); }
    void ClosePeer() { Close(ends_[1]); }

private:
    static void Close(int& end) {
        if (end >= 0) {
            close(end);
            end = -1;
        }
    }
    int ends_[2] = {-1, -1};
};

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // The term i / 251 keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte
        // 256 is 1. A lost or repeated block then shows up in the comparison.
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    }
    return bytes;
}

TEST(SendAll, DeliversEveryBytePastAFullSocketWhileThePeerReads) {
    SocketPair pair;
    const std::vector<uint8_t> message = Pattern(4 << 20);
    std::vector<uint8_t> received;
    std::thread reader([&] {
        uint8_t block[65536];
        ssize_t got = 0;
        while ((got = recv(pair.Peer(), block, sizeof block, 0)) > 0) {
            received.insert(received.end(), block, block + got);
        }
    });
    EXPECT_EQ(SendAll(pair.Sender(), message.data(), message.size(), 10000, WhileConnecting::kFail),
              SendOutcome::kSent);
    // Closing the sender makes recv return 0, which ends the reader's loop; without it join would
    // wait forever. The received bytes are compared only after the join, when no thread writes
    // them.
    pair.CloseSender();
    reader.join();
    EXPECT_EQ(received, message);
}

TEST(SendAll, GivesUpOnAPeerThatStopsReading) {
    SocketPair pair;
    // Nobody reads, so the 16 MiB fill the socket's buffers and SendAll has to stop at its limit
    // of 50.
    const std::vector<uint8_t> message = Pattern(16 << 20);
    EXPECT_EQ(SendAll(pair.Sender(), message.data(), message.size(), 50, WhileConnecting::kWait),
              SendOutcome::kTimedOut);
}

TEST(SendAll, FailsAtOnceWhenThePeerIsGone) {
    SocketPair pair;
    pair.ClosePeer();
    const std::vector<uint8_t> message = Pattern(16);
    // Sending to a closed peer raises SIGPIPE by default, so getting kFailed back also needs that
    // signal kept from ending the process.
    EXPECT_EQ(SendAll(pair.Sender(), message.data(), message.size(), 10000, WhileConnecting::kWait),
              SendOutcome::kFailed);
}

TEST(ResolveIPv4, TakesDottedAddressesAsTheyAreAndRefusesAnEmptyName) {
    in_addr address{};
    ASSERT_TRUE(ResolveIPv4("10.0.0.7", address));
    EXPECT_EQ(ntohl(address.s_addr), 0x0A000007u);
    EXPECT_FALSE(ResolveIPv4("", address));
}

}  // namespace
}  // namespace skarn::net
