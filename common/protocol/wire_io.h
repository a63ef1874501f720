#pragma once

// Little-endian field writing and reading for the message codec.

#include <cstring>
#include <string>
#include <string_view>

#include "common/protocol/messages.h"

namespace skarn::protocol::wire {

// Builds one message: the opcode first, then the fields, then Finish appends the trailer.
class Writer {
public:
    Writer(Bytes& out, uint8_t op) : out_(out), op_(op) { out_.push_back(op); }
    void U8(uint8_t value) { out_.push_back(value); }
    void I8(int8_t value) { out_.push_back(static_cast<uint8_t>(value)); }
    void U16(uint16_t value) {
        out_.push_back(static_cast<uint8_t>(value & 0xFF));
        out_.push_back(static_cast<uint8_t>(value >> 8));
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

// Reads the fields of a message whose length is already checked.
class Reader {
public:
    explicit Reader(ByteSpan message) : message_(message) {}
    uint8_t U8(size_t offset) const { return message_[offset]; }
    int8_t I8(size_t offset) const { return static_cast<int8_t>(message_[offset]); }
    uint16_t U16(size_t offset) const {
        return static_cast<uint16_t>(message_[offset] | (message_[offset + 1] << 8));
    }
    // The text of a field of size bytes: up to its terminator, never past the field.
    std::string Text(size_t offset, size_t size) const;

private:
    ByteSpan message_;
};

}  // namespace skarn::protocol::wire
