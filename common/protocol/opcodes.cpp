#include "common/protocol/opcodes.h"

namespace skarn::protocol {

namespace {

struct FixedLengths {
    uint8_t op;
    uint8_t toServer;
    uint8_t toClient;
};

// 1 marks an opcode that does not travel in that direction: it is dropped like an unknown byte.
constexpr FixedLengths kFixedLengths[] = {
    {opcode::kCreateChannel, length::kCreateChannel, length::kChannelInfo},
    {opcode::kDeleteChannel, length::kDeleteChannel, length::kChannelDeleted},
    {opcode::kEnterChannel, length::kEnterChannel, length::kMemberInfo},
    {opcode::kLogin, length::kLogin, length::kLoginResult},
    {opcode::kLeaveChannel, length::kLeaveChannel, length::kMemberLeft},
    {opcode::kEnterAccepted, 1, length::kEnterAccepted},
    {opcode::kKeepAlive, length::kKeepAlive, length::kKeepAlive},
    {opcode::kLobbyCounts, 1, length::kLobbyCounts},
    {opcode::kAttack, length::kAttack, length::kUnitCount},
    {opcode::kEffect, length::kEffect, length::kEffect},
    {opcode::kCourse, length::kCourse, length::kCourse},
    {opcode::kSupplyRequest, length::kSupplyRequest, length::kSupplyGrant},
    {opcode::kCreateUnit, length::kCreateUnit, length::kUnitCreated},
};

uint16_t U16At(ByteSpan head, size_t offset) {
    return static_cast<uint16_t>(head[offset] | (head[offset + 1] << 8));
}

}  // namespace

std::optional<size_t> MessageLength(Direction direction, ByteSpan head) {
    if (head.empty()) {
        return std::nullopt;
    }
    const uint8_t op = head[0];
    if (op == opcode::kUnitSnapshot) {
        if (head.size() <= length::kUnitSnapshotCountOffset) {
            return std::nullopt;
        }
        return length::kUnitSnapshotFixed + length::kSnapshotRecord * head[length::kUnitSnapshotCountOffset];
    }
    if (op == opcode::kChat) {
        const bool toServer = direction == Direction::kToServer;
        const size_t offset = toServer ? length::kChatLengthOffset : length::kChatLineLengthOffset;
        if (head.size() < offset + 2) {
            return std::nullopt;
        }
        return (toServer ? length::kChatFixed : length::kChatLineFixed) + U16At(head, offset);
    }
    for (const FixedLengths& entry : kFixedLengths) {
        if (entry.op == op) {
            return direction == Direction::kToServer ? entry.toServer : entry.toClient;
        }
    }
    return 1;
}

}  // namespace skarn::protocol
