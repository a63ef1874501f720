/*
 * Pins down the exact bytes the client puts on the wire for its messages, and how Connect refuses
 * hosts it can't use. The send tests replace the last step, Transmit, with a recorder, so the real
 * encoding runs but no socket is needed. The connect test uses the plain client and catches its
 * message boxes through a handler.
 */
#include "client/shell/net_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/shell/scene.h"
#include "common/text/text_table.h"
#include "engine/app/platform.h"

namespace skarn::client {

namespace {

using Bytes = std::vector<uint8_t>;

// Records every message the senders hand over instead of writing it to a socket.
class RecordingNetClient : public CNetClient {
public:
    std::vector<Bytes> sent;

protected:
    // Copies the bytes, so the record doesn't depend on the sender's buffer after the call.
    void Transmit(const uint8_t* bytes, size_t length) override { sent.emplace_back(bytes, bytes + length); }
};

// Appends a text field of fixed width, filled up with zeros: "blue" in a field of 19 gives 4
// letters and 15 zeros. The text must be no longer than the field, because the copy doesn't check.
Bytes WithText(Bytes head, const std::string& text, size_t field) {
    Bytes field_bytes(field, 0);
    std::copy(text.begin(), text.end(), field_bytes.begin());
    head.insert(head.end(), field_bytes.begin(), field_bytes.end());
    return head;
}

class NetClientSendTest : public ::testing::Test {
protected:
    // With nothing sent this gives an empty message, so a comparison fails cleanly where back() on
    // an empty vector would be undefined.
    Bytes Last() const { return client.sent.empty() ? Bytes{} : client.sent.back(); }

    RecordingNetClient client;
};

TEST_F(NetClientSendTest, FixedMessagesHaveTheirExactBytes) {
    namespace protocol = skarn::protocol;
    struct Case {
        const char* name;
        std::function<void(CNetClient&)> send;
        Bytes expected;
    };
    // Each message starts with its letter and ends with a closing byte of its own. Numbers of two
    // bytes go low byte first: 300 is 0x012C and is sent as 2C 01, and 3200 is 0x0C80, sent as 80
    // 0C. The chat length includes the ending zero, so "hi" counts 3 and an empty text 1. The
    // password of EnterChannel fills 9 bytes.
    const Case cases[] = {
        {"KeepAlive", [](CNetClient& c) { c.Send(protocol::KeepAlive{}); }, {'S', 0xAC}},
        {"DeleteChannel", [](CNetClient& c) { c.Send(protocol::DeleteChannel{3}); }, {'D', 3, 0xBB}},
        {"LeaveChannel", [](CNetClient& c) { c.Send(protocol::LeaveChannel{}); }, {'O', 0xB0}},
        {"Chat empty",
         [](CNetClient& c) {
             c.Send(protocol::Chat{4, ""});
         },
         {'c', 4, 1, 0, 0, 0x9C}},
        {"Chat",
         [](CNetClient& c) {
             c.Send(protocol::Chat{2, "hi"});
         },
         {'c', 2, 3, 0, 'h', 'i', 0, 0x9C}},
        {"CreateUnit",
         [](CNetClient& c) {
             c.Send(protocol::CreateUnit{0, 5, 300});
         },
         {'u', 0, 5, 0x2C, 0x01, 0x8A}},
        {"Attack",
         [](CNetClient& c) {
             c.Send(protocol::Attack{255, 3, 20, 1});
         },
         {'d', 255, 3, 20, 1, 0x9B}},
        {"SupplyRequest",
         [](CNetClient& c) {
             c.Send(protocol::SupplyRequest{1, 12, 0});
         },
         {'p', 1, 12, 0, 0x8F}},
        {"Effect",
         [](CNetClient& c) {
             c.Send(protocol::Effect{'r', 7, 3, 12, 4});
         },
         {'e', 'r', 7, 3, 12, 4, 0x9A}},
        {"Course",
         [](CNetClient& c) {
             c.Send(protocol::Course{7, 2, 100, 200, 0x1234, 3200, 6080, -1});
         },
         {'m', 7, 2, 100, 0, 200, 0, 0x34, 0x12, 0x80, 0x0C, 0xC0, 0x17, 0xFF, 0x92}},
        {"EnterChannel",
         [](CNetClient& c) {
             c.Send(protocol::EnterChannel{2, 1, 40, 30, 30, 1, 4, "pw"});
         },
         {'I', 2, 1, 40, 30, 30, 1, 4, 'p', 'w', 0, 0, 0, 0, 0, 0, 0, 0xB6}},
    };
    for (const Case& c : cases) {
        // All cases share one client, so the record is emptied to let the size check speak for
        // this case alone.
        client.sent.clear();
        c.send(client);
        ASSERT_EQ(client.sent.size(), 1u) << c.name;
        EXPECT_EQ(client.sent[0], c.expected) << c.name;
    }
}

TEST_F(NetClientSendTest, LoginCarriesTheNameAndTheProgramVersion) {
    client.Send(skarn::protocol::Login{"player", skarn::protocol::kProgramVersion});
    Bytes expected = WithText({'L'}, "player", 19);
    // The version is spelled out here and not taken from kProgramVersion, so a change of that
    // constant shows up as a failure. Its 6 characters and a zero fill the field of 7.
    expected = WithText(expected, "0.357c", 7);
    expected.push_back(0xB3);
    EXPECT_EQ(Last(), expected);
}

TEST_F(NetClientSendTest, CreateChannelSendsEveryField) {
    const skarn::protocol::TeamNames teams = {"", "blue", "", "*watch"};
    client.Send(skarn::protocol::CreateChannel{
        5, "arena", teams, "secret", 999, {18, 120, 20, 14, 220, 16, 0, 0x2C}, 1});
    Bytes expected = WithText({'C', 5}, "arena", 19);
    for (const std::string& team : teams) {
        expected = WithText(expected, team, 19);
    }
    expected = WithText(expected, "secret", 9);
    // 999 is 0x03E7, sent low byte first as E7 03, and the eight settings follow in the order
    // given.
    for (uint8_t byte : {0xE7, 0x03, 18, 120, 20, 14, 220, 16, 0, 0x2C, 1, 0, 0xBC}) {
        expected.push_back(byte);
    }
    // Checks the expected message itself: 2 + 19 for the head and name, 4 * 19 for the teams, 9
    // for the password and 13 for the rest make 119.
    ASSERT_EQ(expected.size(), 119u);
    EXPECT_EQ(Last(), expected);
}

TEST_F(NetClientSendTest, AChatLongerThan8190BytesIsNotSent) {
    client.Send(skarn::protocol::Chat{4, std::string(8191, 'a')});
    EXPECT_TRUE(client.sent.empty());
    client.Send(skarn::protocol::Chat{4, std::string(8190, 'a')});
    ASSERT_EQ(client.sent.size(), 1u);
    // 8190 letters and their ending zero make 8191, the value in the length field; letter, channel
    // byte, two length bytes and the closing byte bring the message to 8196.
    EXPECT_EQ(client.sent[0].size(), 8196u);
    EXPECT_EQ(client.sent[0][2] | client.sent[0][3] << 8, 8191);
}

TEST(NetClientConnectTest, AHostThatCannotBeUsedShowsTheBoxAndFails) {
    std::vector<std::pair<std::string, std::string>> boxes;
    skarn::engine::SetMessageBoxHandler([&](unsigned, const char* caption, const char* text) {
        boxes.emplace_back(caption, text);
        return 1;
    });
    CNetClient client;
    // In turn: nothing at all, a port without a host, port 0, a port above 65535, and a port that
    // isn't a number.
    for (const char* host : {"", ":24500", "localhost:0", "localhost:99999", "localhost:abc"}) {
        EXPECT_FALSE(client.Connect(host)) << host;
    }
    skarn::text::SetLanguage(skarn::text::Language::kEnglish);
    EXPECT_FALSE(client.Connect(""));
    skarn::text::SetLanguage(skarn::text::Language::kJapanese);
    // The handler refers to the local list of boxes, so it has to be removed before the test
    // returns.
    skarn::engine::SetMessageBoxHandler(nullptr);
    // Five hosts from the loop and one more try in English, which is why the English text is in
    // the last box.
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[0].first, "Error");
    EXPECT_EQ(boxes[0].second, std::string(skarn::text::kDomainNotFound));
    EXPECT_EQ(boxes[5].second, "Server address not found.");
}

}  // namespace

}  // namespace skarn::client
