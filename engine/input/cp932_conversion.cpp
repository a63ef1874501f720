/*
 * Converts UTF-8 to Shift-JIS one character at a time and notes where each lands, so that
 * positions counted in characters can become byte offsets.
 */
#include "engine/input/cp932_conversion.h"

#include <algorithm>

#include "common/text/transliteration.h"

namespace skarn::engine::input {

int ConvertedText::OffsetOfCharacter(int index) const {
    if (offsets.empty()) {
        return 0;
    }
    return offsets[std::clamp<size_t>(static_cast<size_t>(std::max(index, 0)), 0, offsets.size() - 1)];
}

ConvertedText ConvertUtf8ToCp932(std::string_view utf8) {
    ConvertedText converted;
    for (size_t position = 0; position < utf8.size();) {
        const size_t start = position;
        position += text::SequenceLengthAt(utf8, position);
        converted.offsets.push_back(static_cast<int>(converted.cp932.size()));
        converted.cp932 += text::CharacterToCp932(utf8.substr(start, position - start));
    }
    // The end gets an entry too: "a" and one two-byte character give offsets 0, 1, 3.
    converted.offsets.push_back(static_cast<int>(converted.cp932.size()));
    return converted;
}

}  // namespace skarn::engine::input
