/*
 * Feeds byte streams to StreamFramer in blocks of many shapes and checks which messages come out.
 * Each test builds a stream from encoded messages and stray bytes, passes it through a Recorder,
 * and compares the recorded messages with the expected ones. Several tests also check the bytes
 * the framer carries over to the next block. With the login rule switched on, a 28-byte record at
 * the start of the stream is reported as a login record, and the Recorder answers by logging the
 * connection in.
 */
#include "common/protocol/stream_framer.h"

#include <gtest/gtest.h>

#include <random>

#include "common/protocol/messages.h"
#include "tests/common/protocol_test_bytes.h"

namespace skarn::protocol {
namespace {

using namespace skarn::protocol::testing;

// The bytes are copied out of the framer's message so that they can be compared after Feed has
// returned.
struct Received {
    Bytes bytes;
    bool loginRecord;
    bool operator==(const Received&) const = default;
};

// Feeds blocks and records what comes out; a Login record logs the connection in, as the server does.
class Recorder {
public:
    // The login rule is off by default, so a Login in a plain stream is then framed like any other
    // message.
    explicit Recorder(Direction direction, bool loginRule = false) : framer(direction, loginRule) {}
    void Feed(const Bytes& block) {
        framer.Feed(block, [this](const FramedMessage& message) {
            received.push_back({Bytes(message.bytes.begin(), message.bytes.end()), message.loginRecord});
            // This calls back into the framer while Feed is still running, so the new state is set
            // before the rest of the same block is handled.
            if (message.loginRecord) {
                framer.SetLoggedIn(true);
            }
        });
    }
    std::vector<Bytes> Messages() const {
        std::vector<Bytes> all;
        for (const Received& r : received) {
            all.push_back(r.bytes);
        }
        return all;
    }
    StreamFramer framer;
    std::vector<Received> received;
};

const Bytes kKeepAlive = Encode(KeepAlive{});
const Bytes kCourse = Encode(Course{1, 2, 3, 4, 5, 6, 7, 5});
const Bytes kLogin = Encode(Login{"Admiral", "0.357c"});

TEST(StreamFramer, TwoMessagesInOneBlock) {
    Recorder r(Direction::kToServer);
    r.Feed(Cat({kCourse, kKeepAlive}));
    EXPECT_EQ(r.Messages(), (std::vector<Bytes>{kCourse, kKeepAlive}));
}

TEST(StreamFramer, StrayBytesBetweenMessagesAreDropped) {
    // 0x00 is no opcode; 'S' followed by the wrong trailer is dropped one byte at a time.
    Recorder r(Direction::kToClient);
    // 'S' announces a two-byte message, but 0x00 is not its trailer 0xAC. Only the 'S' may be
    // dropped then, since the next byte could open a real message.
    r.Feed(Cat({kCourse, U8s({0x00, 'S', 0x00}), kKeepAlive}));
    EXPECT_EQ(r.Messages(), (std::vector<Bytes>{kCourse, kKeepAlive}));
    EXPECT_EQ(r.framer.CarriedBytes(), 0u);
}

TEST(StreamFramer, ChatWithBadTrailerIsSkippedAndAMessageInItsTextIsFound) {
    // The header promises 5 + 7 = 12 bytes and all are present, but the last is 0x00 instead of
    // 0x9C. Scanning resumes inside the rejected chat, where 'S', 0xAC forms a complete KeepAlive.
    const Bytes badChat = Cat({U8s({'c', 4}), LE16(7), U8s({'x', 'x', 'S', 0xAC, 'z', 'z', 0}), U8s({0x00})});
    Recorder r(Direction::kToServer);
    r.Feed(badChat);
    EXPECT_EQ(r.Messages(), (std::vector<Bytes>{kKeepAlive}));
    EXPECT_EQ(r.framer.CarriedBytes(), 0u);
}

TEST(StreamFramer, LoginRecordFollowedByChatAtTheServer) {
    const Bytes chat = Encode(Chat{4, "hello"});
    Recorder r(Direction::kToServer, true);
    r.Feed(Cat({kLogin, chat}));
    // Both messages arrive in one block, yet only the first is marked: the login applies once, and
    // the chat behind it is scanned normally.
    EXPECT_EQ(r.received, (std::vector<Received>{{kLogin, true}, {chat, false}}));
}

TEST(StreamFramer, LoginRecordIgnoresTheOpcodeByte) {
    Bytes record = kLogin;
    record[0] = 'Q';
    // The trailer is made to match the new first byte. 'Q' opens no message, so ordinary scanning
    // would not find this record; the login rule accepts it by position, length and trailer.
    record[27] = Trailer('Q');
    Recorder r(Direction::kToServer, true);
    r.Feed(Cat({record, kKeepAlive}));
    EXPECT_EQ(r.received, (std::vector<Received>{{record, true}, {kKeepAlive, false}}));
}

TEST(StreamFramer, LoginNotAtTheStartIsOnlyAScannedMessage) {
    Recorder r(Direction::kToServer, true);
    r.Feed(Cat({kKeepAlive, kLogin}));
    // The KeepAlive takes the start of the block, so the login behind it is delivered without its
    // mark and the connection stays logged out.
    EXPECT_EQ(r.received, (std::vector<Received>{{kKeepAlive, false}, {kLogin, false}}));
    EXPECT_FALSE(r.framer.LoggedIn());
}

TEST(StreamFramer, LoginRecordOnlyBeforeLogin) {
    Recorder r(Direction::kToServer, true);
    r.Feed(kLogin);
    r.Feed(kLogin);
    // The second block begins with the same bytes, but the connection is logged in by then, so
    // they come out as an ordinary message.
    EXPECT_EQ(r.received, (std::vector<Received>{{kLogin, true}, {kLogin, false}}));
}

TEST(StreamFramer, CarriedGarbageDoesNotSwallowALoginRecordThatBeginsTheNextBlock) {
    Recorder r(Direction::kToServer, true);
    // 'C' opens a 119-byte message, so without care it would wait for the login's bytes.
    r.Feed(Bytes{'C'});
    r.Feed(kLogin);
    // 'C' and the login make only 29 of the 119 bytes announced. The framer has to give up the
    // carried byte and look for the login at the start of the new block.
    EXPECT_EQ(r.received, (std::vector<Received>{{kLogin, true}}));
    EXPECT_EQ(r.framer.CarriedBytes(), 0u);
}

TEST(StreamFramer, LoginRecordSplitAcrossBlocksIsCompleted) {
    Recorder r(Direction::kToServer, true);
    // Here the carried bytes belong to the login itself, so the framer must join them to the next
    // block instead of discarding them as it does the lone 'C'.
    r.Feed(Bytes(kLogin.begin(), kLogin.begin() + 10));
    r.Feed(Bytes(kLogin.begin() + 10, kLogin.end()));
    EXPECT_EQ(r.received, (std::vector<Received>{{kLogin, true}}));
}

// The streams mix fixed and variable lengths, so a cut can fall in an opcode, a length field, a
// text or just before a trailer.
std::vector<Bytes> StreamFor(Direction direction) {
    if (direction == Direction::kToServer) {
        return {kLogin,
                Encode(Chat{1, "split me"}),
                Encode(UnitSnapshot{2, {SnapshotRecord{5, 6, 7, 8, 9, 10, 11, 5}}}),
                kCourse,
                Encode(CreateChannel{0, "n", {"a", "b", "", ""}, "", 0, {}, 0}),
                kKeepAlive};
    }
    return {Encode(ChatLine{3, 5, "", "notice"}),
            Encode(EnterAccepted{}),
            Encode(UnitSnapshot{}),
            kCourse,
            Encode(LobbyCounts{}),
            kKeepAlive};
}

TEST(StreamFramer, MessageSplitAtEveryOffsetIsReassembled) {
    for (Direction direction : {Direction::kToServer, Direction::kToClient}) {
        const std::vector<Bytes> messages = StreamFor(direction);
        Bytes stream;
        for (const Bytes& m : messages) {
            stream = Cat({stream, m});
        }
        // The range includes 0 and the full size, so an empty block before or after the stream is
        // tried as well.
        for (size_t cut = 0; cut <= stream.size(); ++cut) {
            SCOPED_TRACE(cut);
            Recorder r(direction);
            r.Feed(Bytes(stream.begin(), stream.begin() + cut));
            r.Feed(Bytes(stream.begin() + cut, stream.end()));
            EXPECT_EQ(r.Messages(), messages);
            EXPECT_EQ(r.framer.CarriedBytes(), 0u);
        }
    }
}

TEST(StreamFramer, MessagesAcrossManyBlocks) {
    for (Direction direction : {Direction::kToServer, Direction::kToClient}) {
        const std::vector<Bytes> messages = StreamFor(direction);
        Bytes stream;
        for (const Bytes& m : messages) {
            stream = Cat({stream, m});
        }
        // With blocks of one byte even a length field arrives in pieces, and a message has to
        // survive many calls to Feed.
        for (size_t blockSize : {1u, 2u, 3u, 7u, 13u}) {
            SCOPED_TRACE(blockSize);
            Recorder r(direction);
            for (size_t at = 0; at < stream.size(); at += blockSize) {
                r.Feed(Bytes(stream.begin() + at, stream.begin() + std::min(stream.size(), at + blockSize)));
            }
            EXPECT_EQ(r.Messages(), messages);
        }
    }
}

TEST(StreamFramer, LongestMessageOfEachDirectionArrivesAndALongerOneNever) {
    struct Row {
        Direction direction;
        Bytes longest;
        Bytes tooLong;
    };
    const Row rows[] = {
        {Direction::kToServer, Encode(Chat{4, std::string(2042, 'x')}),
         Encode(Chat{4, std::string(2043, 'x')})},
        {Direction::kToClient, Encode(ChatLine{0, 4, "a", std::string(4070, 'x')}),
         Encode(ChatLine{0, 4, "a", std::string(4071, 'x')})},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(row.longest.size(), ReceiveSize(row.direction));
        Recorder r(row.direction);
        const size_t half = row.longest.size() / 2;
        r.Feed(Bytes(row.longest.begin(), row.longest.begin() + half));
        r.Feed(Bytes(row.longest.begin() + half, row.longest.end()));
        r.Feed(row.tooLong);
        // The KeepAlive shows that the framer recovers after the oversized message. The text is
        // all 'x', which opens no message, so nothing else turns up.
        r.Feed(kKeepAlive);
        EXPECT_EQ(r.Messages(), (std::vector<Bytes>{row.longest, kKeepAlive}));
    }
}

TEST(StreamFramer, CarriedBytesStayUnderTheCap) {
    for (Direction direction : {Direction::kToServer, Direction::kToClient}) {
        Recorder r(direction);
        // A Chat header that promises the longest message, then garbage that keeps it unfinished.
        r.Feed(Cat({U8s({'c', 4}), LE16(static_cast<uint16_t>(ReceiveSize(direction) - 25))}));
        // Toward the server the length is known to be unfinished. Toward the client four bytes do
        // not reach the length field at byte 22, so they wait for that.
        EXPECT_GT(r.framer.CarriedBytes(), 0u);
        // The fixed seed gives the same garbage on each run, so a failure can be repeated.
        std::mt19937 random(7);
        for (int block = 0; block < 400; ++block) {
            Bytes garbage(1 + random() % ReceiveSize(direction));
            for (uint8_t& byte : garbage) {
                byte = static_cast<uint8_t>(random());
            }
            r.Feed(garbage);
            ASSERT_LE(r.framer.CarriedBytes(), r.framer.CarryCap());
        }
        // One byte less than the longest message is enough, because with that last byte the
        // message would be complete.
        EXPECT_EQ(r.framer.CarryCap(), ReceiveSize(direction) - 1);
    }
}

}  // namespace
}  // namespace skarn::protocol
