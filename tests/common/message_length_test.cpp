/*
 * Pins MessageLength, which tells from the first bytes of a message how long the whole is, for
 * both directions. It tries all 256 opcodes against a table, then the unsigned snapshot count and
 * headers too short to hold their length field.
 */
#include <gtest/gtest.h>

#include <map>

#include "common/protocol/opcodes.h"

namespace skarn::protocol {
namespace {

TEST(MessageLength, BothTablesForEveryByte) {
    // Header bytes that the variable lengths read: byte 2 = 5 (snapshot count, low byte of a Chat's L
    // with byte 3 = 0), bytes 22..23 = 0x0304 (a ChatLine's L).
    std::array<uint8_t, 24> head{};
    head[2] = 5;
    head[22] = 0x04;
    head[23] = 0x03;
    // Each pair holds the length to the server, then to the client. For example 'W' gives 4 + 14 *
    // 5 = 74 both ways, while 'c' gives 5 + 5 = 10 to the server.
    const std::map<uint8_t, std::pair<size_t, size_t>> table = {
        {'C', {119, 98}}, {'D', {3, 3}}, {'I', {18, 27}}, {'L', {28, 3}}, {'O', {2, 3}},
        {'P', {1, 108}},  {'S', {2, 2}}, {'W', {74, 74}}, {'Y', {1, 27}}, {'c', {10, 25 + 0x304}},
        {'d', {6, 6}},    {'e', {7, 7}}, {'m', {15, 15}}, {'p', {5, 8}},  {'u', {6, 6}},
    };
    for (int byte = 0; byte < 256; ++byte) {
        head[0] = static_cast<uint8_t>(byte);
        const auto entry = table.find(static_cast<uint8_t>(byte));
        // A byte that opens no message in that direction has length 1, as 'P' does toward the
        // server.
        const size_t toServer = entry == table.end() ? 1 : entry->second.first;
        const size_t toClient = entry == table.end() ? 1 : entry->second.second;
        SCOPED_TRACE(byte);
        EXPECT_EQ(MessageLength(Direction::kToServer, head), toServer);
        EXPECT_EQ(MessageLength(Direction::kToClient, head), toClient);
    }
}

TEST(MessageLength, SnapshotCountIsUnsigned) {
    const uint8_t head[] = {'W', 0, 255};
    EXPECT_EQ(MessageLength(Direction::kToClient, head), 4u + 14u * 255u);
}

TEST(MessageLength, VariableLengthsWaitForTheirLengthField) {
    const uint8_t snapshot[] = {'W', 0};
    const uint8_t chat[] = {'c', 4, 9};
    // L of a ChatLine sits in bytes 22 and 23, so 23 bytes are one short of an answer.
    const uint8_t chatLine[23] = {'c'};
    EXPECT_FALSE(MessageLength(Direction::kToServer, snapshot));
    EXPECT_FALSE(MessageLength(Direction::kToServer, chat));
    EXPECT_FALSE(MessageLength(Direction::kToClient, chatLine));
    EXPECT_FALSE(MessageLength(Direction::kToClient, {}));
    // Four bytes are enough for a Chat: L is 0 here, which leaves the 5 fixed bytes.
    EXPECT_EQ(MessageLength(Direction::kToServer, ByteSpan(chatLine).first(4)), 5u);
}

}  // namespace
}  // namespace skarn::protocol
