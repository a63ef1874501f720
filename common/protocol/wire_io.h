#pragma once

// Little-endian field writing and reading for the message codec: both walk a message from its first
// field to its last, so no layout offset is ever written down.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/protocol/opcodes.h"

namespace skarn::protocol {

using Bytes = std::vector<uint8_t>;

namespace wire {

// Builds one message: the opcode first, then the fields, then Finish appends the trailer.
class Writer {
public:
    Writer(Bytes& out, uint8_t op) : out_(out), op_(op) { out_.push_back(op); }
    void Put(uint8_t value) { out_.push_back(value); }
    void Put(int8_t value) { out_.push_back(static_cast<uint8_t>(value)); }
    void Put(uint16_t value) {
        out_.push_back(static_cast<uint8_t>(value & 0xFF));
        out_.push_back(static_cast<uint8_t>(value >> 8));
    }
    template <typename T, size_t N>
    void Put(const std::array<T, N>& values) {
        for (const T& value : values) {
            Put(value);
        }
    }
    // A fixed field: the text cut to fieldSize - 1 bytes, its terminator, zero padding.
    void TextField(std::string_view text, size_t fieldSize);
    // Raw text bytes followed by a terminator.
    void TerminatedText(std::string_view text);
    void Finish() { out_.push_back(Trailer(op_)); }

private:
    Bytes& out_;
    uint8_t op_;
};

// Reads the fields of one message in order. Reading past its end yields zeros and marks the read
// as failed, so a message shorter than its layout is refused after the last field.
class Reader {
public:
    explicit Reader(ByteSpan bytes) : rest_(bytes) {}
    void Get(uint8_t& value) { value = Take(1)[0]; }
    void Get(int8_t& value) { value = static_cast<int8_t>(Take(1)[0]); }
    void Get(uint16_t& value) {
        const uint8_t* bytes = Take(2);
        value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    }
    template <typename T, size_t N>
    void Get(std::array<T, N>& values) {
        for (T& value : values) {
            Get(value);
        }
    }
    // The text of a field of size bytes: up to its terminator, never past the field.
    std::string Text(size_t size);

    bool Failed() const { return failed_; }
    size_t Remaining() const { return rest_.size(); }

private:
    // The next n bytes, or n zeros when fewer remain.
    const uint8_t* Take(size_t n);

    ByteSpan rest_;
    bool failed_ = false;
    static constexpr uint8_t kZeros[2] = {};
};

}  // namespace wire
}  // namespace skarn::protocol
