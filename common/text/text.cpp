/*
 * Walks Shift-JIS byte strings one character at a time. CharLength decides where a character ends,
 * and ReadChar, PreviousCharStart and Cut step by its answer, so they agree on the boundaries. A
 * position handed in must be the start of a character: from the middle of a pair, the trail byte
 * would be read as a character of its own.
 */
#include "common/text/text.h"

#include <cstring>

namespace skarn {

size_t CText::CharLength(std::string_view text, size_t position) {
    // A zero byte inside the view counts as one byte, so a loop over the view still advances; only
    // a position at or past the size gives 0.
    if (position >= text.size() || text[position] == '\0') {
        return position < text.size() ? 1 : 0;
    }
    const bool pair = IsLeadByte(text[position]) && position + 1 < text.size() && text[position + 1] != '\0';
    return pair ? 2 : 1;
}

unsigned CText::ReadChar(std::string_view text, size_t& position) {
    const size_t length = CharLength(text, position);
    if (length == 0) {
        return 0;
    }
    const auto first = static_cast<uint8_t>(text[position]);
    const unsigned code = length == 2 ? PackChar(first, static_cast<uint8_t>(text[position + 1])) : first;
    position += length;
    return code;
}

unsigned CText::ReadChar(const char*& cursor) {
    if (*cursor == '\0') {
        return 0;
    }
    // Two bytes at most are looked at, and the second only when the first is not the terminator.
    size_t position = 0;
    const unsigned code = ReadChar(std::string_view(cursor, cursor[1] == '\0' ? 1 : 2), position);
    cursor += position;
    return code;
}

size_t CText::ByteLength(std::string_view text) {
    const size_t end = text.find('\0');
    return end == std::string_view::npos ? text.size() : end;
}

size_t CText::PreviousCharStart(std::string_view text, size_t position) {
    size_t start = 0;
    size_t at = 0;
    // For the bytes 82 A0 41, position 3 moves start from 0 to 2 and returns 2, while position 2
    // stops after the pair and returns 0.
    while (at < position && at < text.size()) {
        start = at;
        at += CharLength(text, at);
    }
    return start;
}

std::string_view CText::Cut(std::string_view text, size_t maxBytes) {
    const std::string_view whole = text.substr(0, ByteLength(text));
    size_t end = 0;
    while (end < whole.size()) {
        const size_t next = end + CharLength(whole, end);
        // With maxBytes 3 and two pairs, end stops at 2: the second pair would reach 4, so it is
        // dropped whole.
        if (next > maxBytes) {
            break;
        }
        end = next;
    }
    return whole.substr(0, end);
}

}  // namespace skarn
