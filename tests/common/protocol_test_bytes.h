#pragma once

// Small helpers that spell expected message bytes the way the layouts list them.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "common/protocol/messages.h"

namespace skarn::protocol::testing {

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

inline Bytes U8s(std::initializer_list<uint8_t> values) {
    return Bytes(values);
}

inline Bytes LE16(uint16_t value) {
    return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
}

// A fixed text field as a sender writes it: the text, then zeros to the field's end.
inline Bytes Field(std::string_view text, size_t size) {
    Bytes field(text.begin(), text.end());
    field.resize(size, 0);
    return field;
}

inline Bytes Text(std::string_view text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

}  // namespace skarn::protocol::testing
