#pragma once

// Blocks for the fuzz targets that drive message handlers: mostly one whole message of a chosen opcode
// (its length field and body from the input, the trailer right), so the fuzzer reaches the handlers at
// once; sometimes a raw block, which the framer must sort out. Both directions.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "common/protocol/dispatch.h"

namespace skarn::fuzz {

// A choice byte at or above this gives a raw block.
inline constexpr uint8_t kRawBlockChoice = 0xF0;

inline std::vector<uint8_t> BuildMessage(FuzzedDataProvider& input, protocol::Direction direction,
                                         uint8_t opcode) {
    // Where a variable message keeps the count its length follows from, and how wide it is.
    size_t lengthOffset = 0;
    size_t lengthBytes = 0;
    protocol::ForMessageType(direction, opcode, [&]<typename M>() {
        if constexpr (protocol::IsVariable<M>()) {
            lengthOffset = protocol::kCountOffset<M>;
            lengthBytes = protocol::VariablePart<M>::kCountBytes;
        }
    });
    std::vector<uint8_t> head(lengthOffset + lengthBytes + 1, 0);
    head[0] = opcode;
    size_t fixed = 1;
    if (lengthBytes > 0) {
        const std::vector<uint8_t> before = input.ConsumeBytes<uint8_t>(lengthOffset - 1);
        std::copy(before.begin(), before.end(), head.begin() + 1);
        const auto count = lengthBytes == 2
                               ? input.ConsumeIntegralInRange<uint16_t>(0, protocol::ReceiveSize(direction))
                               : input.ConsumeIntegralInRange<uint16_t>(0, protocol::kMaxSnapshotRecords + 4);
        head[lengthOffset] = static_cast<uint8_t>(count);
        if (lengthBytes == 2) {
            head[lengthOffset + 1] = static_cast<uint8_t>(count >> 8);
        }
        fixed = lengthOffset + lengthBytes;
    }
    const size_t total = protocol::MessageLength(direction, head).value_or(1);
    // Opcodes the receiver does not know have length 1 and never frame; they still make two bytes here.
    std::vector<uint8_t> message(std::max(total, fixed + 1), 0);
    std::copy(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(fixed), message.begin());
    const std::vector<uint8_t> body = input.ConsumeBytes<uint8_t>(message.size() - fixed - 1);
    std::copy(body.begin(), body.end(), message.begin() + static_cast<std::ptrdiff_t>(fixed));
    message.back() = protocol::Trailer(opcode);
    return message;
}

// The next block: a raw one, or a whole message of one of the opcodes.
inline std::vector<uint8_t> NextBlock(FuzzedDataProvider& input, protocol::Direction direction,
                                      std::span<const uint8_t> opcodes) {
    const uint8_t choice = input.ConsumeIntegral<uint8_t>();
    if (choice >= kRawBlockChoice) {
        return input.ConsumeBytes<uint8_t>(
            input.ConsumeIntegralInRange<size_t>(1, protocol::ReceiveSize(direction)));
    }
    return BuildMessage(input, direction, opcodes[choice % opcodes.size()]);
}

// What the server receives, with two opcodes it does not know; what the client receives.
inline constexpr uint8_t kClientOpcodes[] = {'C', 'D', 'I', 'L', 'O', 'S', 'W', 'c',
                                             'd', 'e', 'm', 'p', 'u', 'P', 'Y'};
inline constexpr uint8_t kServerOpcodes[] = {'C', 'D', 'I', 'L', 'O', 'P', 'S', 'W',
                                             'Y', 'c', 'd', 'e', 'm', 'p', 'u'};

}  // namespace skarn::fuzz
