#include "engine/input/cp932_conversion.h"

#include <algorithm>
#include <optional>

#include "common/text/encoding.h"

namespace skarn::engine::input {
namespace {

// Bytes of the UTF-8 sequence that the byte starts; a stray byte counts as one.
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead < 0xF0 ? 3 : 1;
    }
    return lead >= 0xC0 ? 2 : 1;
}

}  // namespace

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
        position =
            std::min(utf8.size(), position + SequenceLength(static_cast<unsigned char>(utf8[position])));
        converted.offsets.push_back(static_cast<int>(converted.cp932.size()));
        if (std::optional<std::string> character = text::Utf8ToCp932(utf8.substr(start, position - start))) {
            converted.cp932 += *character;
        }
    }
    converted.offsets.push_back(static_cast<int>(converted.cp932.size()));
    return converted;
}

}  // namespace skarn::engine::input
