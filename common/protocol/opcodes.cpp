/*
 * Works out from the first bytes of a message how long it is. At compile time every message in
 * AllMessages adds a rule, indexed by opcode, to the table of each direction it travels in. At run
 * time MessageLength looks up the first byte and, for a variable message, adds the size that its
 * count field announces.
 */
#include "common/protocol/opcodes.h"

#include <array>

#include "common/protocol/messages.h"

namespace skarn::protocol {

namespace {

// How the length of a message with one opcode follows from its first bytes.
struct LengthRule {
    size_t fixed;  // 0: no message of the direction, dropped like an unknown byte
    size_t countOffset;
    size_t countBytes;  // 0: a fixed length
    size_t bytesPerCount;
};

using LengthTable = std::array<LengthRule, 256>;

template <typename M>
constexpr void AddRule(LengthTable& table, Direction direction) {
    if (!TravelsIn(M::kTravels, direction)) {
        return;
    }
    LengthRule& rule = table[M::kOpcode];
    if (rule.fixed != 0) {
        // Both tables are constexpr, so reaching this throw stops the build; a nonzero fixed
        // length marks the slot as taken.
        throw "two messages of one direction share an opcode";
    }
    rule.fixed = kFixedLength<M>;
    if constexpr (IsVariable<M>()) {
        rule.countOffset = kCountOffset<M>;
        rule.countBytes = VariablePart<M>::kCountBytes;
        rule.bytesPerCount = VariablePart<M>::kBytesPerCount;
    }
}

template <typename... Messages>
constexpr LengthTable BuildTable(Direction direction, MessageList<Messages...>) {
    LengthTable table{};
    (AddRule<Messages>(table, direction), ...);
    return table;
}

constexpr LengthTable kToServerLengths = BuildTable(Direction::kToServer, AllMessages{});
constexpr LengthTable kToClientLengths = BuildTable(Direction::kToClient, AllMessages{});

}  // namespace

std::optional<size_t> MessageLength(Direction direction, ByteSpan head) {
    if (head.empty()) {
        return std::nullopt;
    }
    const LengthRule& rule =
        (direction == Direction::kToServer ? kToServerLengths : kToClientLengths)[head[0]];
    if (rule.fixed == 0) {
        // A single byte never equals its own complement, so the framer's trailer check fails and
        // it skips just this byte.
        return 1;
    }
    if (rule.countBytes == 0) {
        return rule.fixed;
    }
    if (head.size() < rule.countOffset + rule.countBytes) {
        return std::nullopt;
    }
    size_t count = head[rule.countOffset];
    if (rule.countBytes == 2) {
        // The low byte comes first: 0x2C then 0x01 gives 300.
        count |= static_cast<size_t>(head[rule.countOffset + 1]) << 8;
    }
    return rule.fixed + rule.bytesPerCount * count;
}

}  // namespace skarn::protocol
