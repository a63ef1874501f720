#pragma once

// UTF-8 from the window system into Shift-JIS, one character at a time, transliterated: an accented
// letter loses its accent and a character without an equivalent becomes "?".

#include <string>
#include <string_view>
#include <vector>

namespace skarn::engine::input {

struct ConvertedText {
    std::string cp932;
    // Byte offset in cp932 of each UTF-8 character, plus the end: offsets[i] for character i.
    std::vector<int> offsets;

    int OffsetOfCharacter(int index) const;
};

ConvertedText ConvertUtf8ToCp932(std::string_view utf8);

}  // namespace skarn::engine::input
