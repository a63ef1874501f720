/*
 * Turns UTF-8 into CP932 without ever refusing the whole text. The text is first tried in one
 * piece; only if that fails is it cut into sequences, and each one is converted directly, replaced
 * by a plain form, dropped as a combining accent or turned into a question mark. SequenceLengthAt
 * does the cutting and CharacterToCp932 relies on its cuts. Plain forms are kept as UTF-8 and pass
 * through the same converter.
 */
#include "common/text/transliteration.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "common/text/encoding.h"

namespace skarn::text {
namespace {

constexpr char kNoEquivalent[] = "?";
// Four bytes can decode to 0x1FFFFF at most, so this value cannot collide with a decoded one.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// U+00C0 to U+017F without their accents.
constexpr char32_t kLatinFirst = 0xC0;
// clang-format off
constexpr const char* kLatinLetters[] = {
    // U+00C0
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "TH", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "/", "o", "u", "u", "u", "u", "y", "th", "y",
    // U+0100
    "A", "a", "A", "a", "A", "a", "C", "c", "C", "c", "C", "c", "C", "c", "D", "d",
    "D", "d", "E", "e", "E", "e", "E", "e", "E", "e", "E", "e", "G", "g", "G", "g",
    "G", "g", "G", "g", "H", "h", "H", "h", "I", "i", "I", "i", "I", "i", "I", "i",
    "I", "i", "IJ", "ij", "J", "j", "K", "k", "k", "L", "l", "L", "l", "L", "l", "L",
    "l", "L", "l", "N", "n", "N", "n", "N", "n", "'n", "N", "n", "O", "o", "O", "o",
    "O", "o", "OE", "oe", "R", "r", "R", "r", "R", "r", "S", "s", "S", "s", "S", "s",
    "S", "s", "T", "t", "T", "t", "T", "t", "U", "u", "U", "u", "U", "u", "U", "u",
    "U", "u", "U", "u", "W", "w", "Y", "y", "Y", "Z", "z", "Z", "z", "Z", "z", "s",
};
// clang-format on
constexpr char32_t kLatinEnd = kLatinFirst + std::size(kLatinLetters);

// The text is UTF-8 and may be longer than one character, as "EUR" is for the euro sign.
struct Replacement {
    char32_t codePoint;
    const char* text;
};
// Symbols that CP932 lacks but has a plain form of, among them the JIS forms that input methods
// produce where CP932 holds the full-width one (wave dash, minus, cent, pound, not).
constexpr Replacement kSymbols[] = {
    {0x00A0, " "},  {0x00A1, "!"},   {0x00A2, "￠"},  {0x00A3, "￡"}, {0x00A9, "(c)"},
    {0x00AB, "<<"}, {0x00AC, "￢"},  {0x00AE, "(R)"}, {0x00BB, ">>"}, {0x00BF, "?"},
    {0x2010, "-"},  {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},  {0x2014, "―"},
    {0x2016, "∥"},  {0x201A, ","},   {0x201E, "\""},  {0x2022, "・"}, {0x2039, "<"},
    {0x203A, ">"},  {0x20AC, "EUR"}, {0x2122, "TM"},  {0x2212, "－"}, {0x301C, "～"},
};

bool IsCombiningAccent(char32_t point) {
    return point >= 0x0300 && point <= 0x036F;
}

// The code point of a whole sequence, kInvalid when it is not well-formed UTF-8.
char32_t DecodeSequence(std::string_view sequence) {
    // The sequence must not be empty; CharacterToCp932 returns before this for an empty one.
    const auto lead = static_cast<unsigned char>(sequence[0]);
    const size_t length = Utf8SequenceLength(lead);
    // A sequence that was cut short has fewer bytes than its lead byte promises.
    if (sequence.size() != length) {
        return kInvalid;
    }
    if (length == 1) {
        // A single byte of 0x80 or above is a stray trail byte or cannot start a sequence.
        return lead < 0x80 ? lead : kInvalid;
    }
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For C3 A9 this gives 3, and the trail byte makes it 3 * 64 + 0x29 = 0xE9.
    char32_t point = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto trail = static_cast<unsigned char>(sequence[i]);
        if ((trail & 0xC0) != 0x80) {
            return kInvalid;
        }
        point = (point << 6) | (trail & 0x3F);
    }
    return point;
}

const char* PlainForm(char32_t point) {
    // The table has no gaps, so the offset is the index: U+00E9 gives 41, which is "e". Removing
    // an element would shift every letter after it.
    if (point >= kLatinFirst && point < kLatinEnd) {
        return kLatinLetters[point - kLatinFirst];
    }
    for (const Replacement& symbol : kSymbols) {
        if (symbol.codePoint == point) {
            return symbol.text;
        }
    }
    return nullptr;
}

}  // namespace

size_t Utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    if (lead >= 0xE0) {
        // Bytes from 0xF8 up also arrive here and count as single bytes.
        return lead < 0xF0 ? 3 : 1;
    }
    return lead >= 0xC0 ? 2 : 1;
}

size_t SequenceLengthAt(std::string_view utf8, size_t position) {
    // The position must be below the size; otherwise the subtraction wraps and the byte read lies
    // outside the text.
    const size_t longest =
        std::min(utf8.size() - position, Utf8SequenceLength(static_cast<unsigned char>(utf8[position])));
    size_t length = 1;
    // For E3 81 41 the length stops at 2: the 41 is left to start the next sequence, and the two
    // broken bytes together become one question mark.
    while (length < longest && (static_cast<unsigned char>(utf8[position + length]) & 0xC0) == 0x80) {
        ++length;
    }
    return length;
}

std::string CharacterToCp932(std::string_view sequence) {
    if (sequence.empty()) {
        return {};
    }
    const char32_t point = DecodeSequence(sequence);
    if (point == kInvalid) {
        return kNoEquivalent;
    }
    // Tried before the plain forms, so a character that CP932 holds is never simplified.
    if (std::optional<std::string> direct = Utf8ToCp932(sequence); direct && !direct->empty()) {
        return *std::move(direct);
    }
    // The base letter was converted as its own sequence, so dropping the accent turns e followed
    // by U+0301 into a plain e.
    if (IsCombiningAccent(point)) {
        return {};
    }
    const char* plain = PlainForm(point);
    return plain != nullptr ? Utf8ToCp932(plain).value_or(kNoEquivalent) : kNoEquivalent;
}

std::string Utf8ToCp932Transliterated(std::string_view utf8) {
    if (std::optional<std::string> whole = Utf8ToCp932(utf8)) {
        return *std::move(whole);
    }
    std::string converted;
    // Each length is at least 1, so the loop ends even on broken input.
    for (size_t position = 0; position < utf8.size();) {
        const size_t length = SequenceLengthAt(utf8, position);
        converted += CharacterToCp932(utf8.substr(position, length));
        position += length;
    }
    return converted;
}

std::string TransliteratedUtf8(std::string_view utf8) {
    return Cp932ToUtf8ForDisplay(Utf8ToCp932Transliterated(utf8));
}

}  // namespace skarn::text
