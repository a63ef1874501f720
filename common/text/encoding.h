#pragma once

// Conversion between the protocol's Shift-JIS (CP932) and UTF-8, for the edges that need UTF-8:
// widgets, the terminal, text input, the clipboard and glyph lookup.

#include <optional>
#include <string>
#include <string_view>

namespace skarn::text {

// Empty when the text holds a character that CP932 cannot hold (or is not valid UTF-8): such text
// is refused, never sent as garbage.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// Empty when the bytes are not valid CP932.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);

// For showing bytes that came from outside: every byte that does not decode becomes U+FFFD.
std::string Cp932ToUtf8ForDisplay(std::string_view cp932);

// The Unicode code point of one character as CText::ReadChar gives it; empty when CP932 has none.
std::optional<char32_t> Cp932CharToCodePoint(unsigned code);

}  // namespace skarn::text
