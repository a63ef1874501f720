#pragma once

// Shift-JIS (code page 932) byte strings: a lead byte 0x81-0x9F or 0xE0-0xFE starts a two-byte
// character. Lengths are counted in bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace skarn {

class CText {
public:
    static constexpr bool IsLeadByte(uint8_t byte) {
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFE);
    }
    static constexpr bool IsLeadByte(char byte) { return IsLeadByte(static_cast<uint8_t>(byte)); }

    // The two-byte code of a character, first byte high.
    static constexpr unsigned PackChar(uint8_t first, uint8_t second) { return first * 256u + second; }

    // Reads the character at position and moves past it: lead byte and next byte as one code (two
    // bytes), any other byte as its own code. A lead byte at the end of the text or before a zero
    // byte is read alone, so a cut string is never read past its end. 0 at the end of the text.
    static unsigned ReadChar(std::string_view text, size_t& position);
    // The same over a zero-terminated string.
    static unsigned ReadChar(const char*& cursor);

    // Bytes of the character at position: 1 or 2 (0 at the end).
    static size_t CharLength(std::string_view text, size_t position);
    // Bytes before the first zero byte.
    static size_t ByteLength(std::string_view text);
    // Start of the character that ends at position (position 0 stays 0); scans from the start, since
    // a trail byte can look like a lead byte.
    static size_t PreviousCharStart(std::string_view text, size_t position);
    // The longest prefix of at most maxBytes bytes (and before any zero byte) that ends on a
    // character boundary.
    static std::string_view Cut(std::string_view text, size_t maxBytes);
};

}  // namespace skarn
