/*
 * Checks the byte layout of the protocol's messages by comparing what Encode writes with bytes
 * spelled out by hand. A table of cases pairs a built message with its expected bytes, and one
 * test encodes, decodes and encodes again for each row, then tries the same bytes one longer and
 * one shorter. Further tests pin the sizes of messages with a variable part, the values of decoded
 * fields and the record limit of a snapshot. In the expected bytes the last one is the bitwise
 * complement of the first, so 'L' (0x4C) ends in 0xB3.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/protocol/messages.h"
#include "tests/common/protocol_test_bytes.h"

namespace skarn::protocol {
namespace {

using namespace skarn::protocol::testing;

// One row of the table. The message type is hidden behind rewrite, which lets rows of different
// message types share a single vector.
struct LayoutCase {
    std::string name;
    Bytes built;
    Bytes expected;
    // Reads the expected bytes and writes them again; empty when the reader refused them.
    std::function<std::optional<Bytes>(ByteSpan)> rewrite;
};

template <typename Message>
LayoutCase Case(std::string name, const Message& message, Bytes expected) {
    // The built bytes are computed here, while the type is still known. The lambda captures
    // nothing and takes the type from the template parameter, so it stays usable after the message
    // is gone.
    return LayoutCase{std::move(name), Encode(message), std::move(expected),
                      [](ByteSpan bytes) -> std::optional<Bytes> {
                          const std::optional<Message> read = Decode<Message>(bytes);
                          // Passing the refusal on as an empty result lets the test tell a
                          // rejected length from a message that was read but written differently.
                          if (!read) {
                              return std::nullopt;
                          }
                          return Encode(*read);
                      }};
}

// The empty name is deliberate input: it has to fill its whole 19-byte field with zeros rather
// than vanish from the message.
const TeamNames kTeams = {"Red", "Blue", "", "*Watch"};
const WeaponSettings kSettings = {10, 20, 30, 40, 50, 60, 0, 0};

// The values exercise the number formats: 49152 fits only an unsigned 16-bit field, and -3 has to
// go out as the single byte 0xFD.
SnapshotRecord Record(uint8_t unit) {
    return SnapshotRecord{unit, 300, 1600, 6000, 49152, 3200, 6080, -3};
}

// One byte, six 16-bit values and one signed byte make 1 + 12 + 1 = 14 bytes per record, the
// figure that the size checks below use.
Bytes RecordBytes(uint8_t unit) {
    return Cat(
        {U8s({unit}), LE16(300), LE16(1600), LE16(6000), LE16(49152), LE16(3200), LE16(6080), U8s({0xFD})});
}

std::vector<LayoutCase> Cases() {
    // Four names of 19 bytes each, 76 bytes in total, shared by the three messages that carry team
    // names.
    const Bytes teamFields = Cat({Field("Red", 19), Field("Blue", 19), Field("", 19), Field("*Watch", 19)});
    UnitSnapshot full{7, {}};
    Bytes fullRecords;
    // Sixty records is the most a snapshot writes, so this row covers the full message while the
    // row with n = 0 covers the empty one.
    for (uint8_t unit = 0; unit < 60; ++unit) {
        full.records.push_back(Record(unit));
        fullRecords = Cat({fullRecords, RecordBytes(unit)});
    }
    // With its terminator this text makes L = 2001, or 0x07D1, so both bytes of the length field
    // are in use.
    const std::string longText(2000, 'x');
    return {
        Case("Login", Login{"Admiral", "0.357c"},
             Cat({U8s({'L'}), Field("Admiral", 19), Field("0.357c", 7), U8s({0xB3})})),
        Case("CreateChannel", CreateChannel{2, "Arena", kTeams, "pass", 777, kSettings, kChannelHasBases},
             Cat({U8s({'C', 2}), Field("Arena", 19), teamFields, Field("pass", 9), LE16(777),
                  U8s({10, 20, 30, 40, 50, 60, 0, 0}), LE16(1), U8s({0xBC})})),
        Case("DeleteChannel", DeleteChannel{5}, U8s({'D', 5, 0xBB})),
        Case("EnterChannel", EnterChannel{1, 3, 40, 30, 30, 0, 5, "secret"},
             Cat({U8s({'I', 1, 3, 40, 30, 30, 0, 5}), Field("secret", 9), U8s({0xB6})})),
        Case("LeaveChannel", LeaveChannel{}, U8s({'O', 0xB0})),
        Case("Attack", Attack{255, 40, 20, 3}, U8s({'d', 255, 40, 20, 3, 0x9B})),
        Case("SupplyRequest", SupplyRequest{1, 19, 59}, U8s({'p', 1, 19, 59, 0x8F})),
        Case("CreateUnit", CreateUnit{0, 21, 0x1234}, U8s({'u', 0, 21, 0x34, 0x12, 0x8A})),
        Case("KeepAlive", KeepAlive{}, U8s({'S', 0xAC})),
        Case("Course", Course{20, 3, 1600, 3040, 16384, 3200, 6080, -1},
             Cat({U8s({'m', 20, 3}), LE16(1600), LE16(3040), LE16(16384), LE16(3200), LE16(6080),
                  U8s({0xFF, 0x92})})),
        Case("Effect", Effect{effect::kBeam, 4, 0, 9, 12}, U8s({'e', 'l', 4, 0, 9, 12, 0x9A})),
        Case("LoginResult", LoginResult{login_result::kVersionDiffers}, U8s({'L', 2, 0xB3})),
        Case("ChannelInfo", ChannelInfo{4, "Arena", kTeams},
             Cat({U8s({'C', 4}), Field("Arena", 19), teamFields, U8s({0xBC})})),
        Case("ChannelDeleted", ChannelDeleted{0}, U8s({'D', 0, 0xBB})),
        Case("MemberInfo", MemberInfo{119, "Admiral", 50, 25, 25, 1, 2},
             Cat({U8s({'I', 119}), Field("Admiral", 19), U8s({50, 25, 25, 1, 2, 0xB6})})),
        Case("MemberLeft", MemberLeft{17}, U8s({'O', 17, 0xB0})),
        Case("EnterAccepted", EnterAccepted{13, "Arena", kTeams, 1, kSettings},
             Cat({U8s({'P', 13}), Field("Arena", 19), teamFields, LE16(1),
                  U8s({10, 20, 30, 40, 50, 60, 0, 0}), U8s({0xAF})})),
        Case("LobbyCounts", LobbyCounts{9, {{{1, 2, 3, 4}, {5, 0, 0, 0}, {}, {}, {}, {0, 0, 0, 5}}}},
             Cat({U8s({'Y', 9, 1, 2, 3, 4, 5, 0, 0, 0}), Bytes(12, 0), U8s({0, 0, 0, 5, 0xA6})})),
        Case("UnitCount", UnitCount{20, 2, 0}, U8s({'d', 20, 2, 0, 0, 0x9B})),
        Case("UnitCreated", UnitCreated{0, 0, 1000}, U8s({'u', 0, 0, 0xE8, 0x03, 0x8A})),
        Case("SupplyGrant", SupplyGrant{6, 1, 500, 255, 7}, U8s({'p', 6, 1, 0xF4, 0x01, 255, 7, 0x8F})),
        Case("Chat empty (L = 1)", Chat{4, ""}, U8s({'c', 4, 1, 0, 0, 0x9C})),
        Case("Chat long", Chat{2, longText}, Cat({U8s({'c', 2}), LE16(2001), Text(longText), U8s({0x9C})})),
        Case("ChatLine empty (L = 1)", ChatLine{3, 5, "", ""},
             Cat({U8s({'c', 3, 5}), Field("", 19), LE16(1), U8s({0, 0x9C})})),
        Case("ChatLine long", ChatLine{0, 4, "Admiral", longText},
             Cat({U8s({'c', 0, 4}), Field("Admiral", 19), LE16(2001), Text(longText), U8s({0x9C})})),
        Case("UnitSnapshot n = 0", UnitSnapshot{11, {}}, U8s({'W', 11, 0, 0xA8})),
        Case("UnitSnapshot n = 60", full, Cat({U8s({'W', 7, 60}), fullRecords, U8s({0xA8})})),
    };
}

TEST(MessageLayout, EveryMessageWritesItsExactBytesAndReadsThemBack) {
    for (const LayoutCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Writing and reading are checked separately. If Encode and Decode shared the same
        // mistake, a round trip alone would still succeed.
        EXPECT_EQ(c.built, c.expected);
        EXPECT_EQ(c.rewrite(c.expected), c.expected);
        // One byte more or less than the layout is not this message.
        Bytes longer = c.expected;
        longer.push_back(0);
        EXPECT_FALSE(c.rewrite(longer).has_value());
        EXPECT_FALSE(c.rewrite(ByteSpan(c.expected).first(c.expected.size() - 1)).has_value());
    }
}

TEST(MessageLayout, LengthsOfTheVariableMessages) {
    // An empty text still carries its terminator: opcode, one byte, two bytes of L, the zero and
    // the trailer make 6.
    EXPECT_EQ(Encode(Chat{4, ""}).size(), 6u);
    // The fixed part is 25 bytes (3 + 19 + 2 + 1), and the terminator of the empty text adds one.
    EXPECT_EQ(Encode(ChatLine{0, 4, "a", ""}).size(), 26u);
    EXPECT_EQ(Encode(UnitSnapshot{0, std::vector<SnapshotRecord>(60)}).size(), 844u);
}

TEST(MessageLayout, ReadingFieldsGivesEveryValue) {
    // The extremes 65535 and -128 would come back changed if heading were read as signed or
    // speedFactor as unsigned.
    const auto course = Decode<Course>(Encode(Course{5, 59, 1, 2, 65535, 3200, 6080, -128}));
    ASSERT_TRUE(course);
    EXPECT_EQ(course->owner, 5);
    EXPECT_EQ(course->unit, 59);
    EXPECT_EQ(course->heading, 65535);
    EXPECT_EQ(course->destinationY, 6080);
    EXPECT_EQ(course->speedFactor, -128);

    const auto snapshot = Decode<UnitSnapshot>(Encode(UnitSnapshot{3, {Record(0), Record(41)}}));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->participant, 3);
    ASSERT_EQ(snapshot->records.size(), 2u);
    EXPECT_EQ(snapshot->records[1], Record(41));
}

TEST(MessageLayout, SnapshotWritesAtMostSixtyRecords) {
    // The surplus record is dropped without an error, and the count byte has to agree with the
    // records written, or a reader would expect 14 bytes more.
    const Bytes bytes = Encode(UnitSnapshot{0, std::vector<SnapshotRecord>(61)});
    EXPECT_EQ(bytes[2], 60);
    EXPECT_EQ(bytes.size(), 4u + 14u * 60u);
}

}  // namespace
}  // namespace skarn::protocol
