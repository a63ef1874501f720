#pragma once

// Text that enters from the system (typing, pasting, composition, file names) into CP932: a letter
// that CP932 lacks loses its accent (é → e, ß → ss), and any other character it lacks becomes one
// "?", so nothing vanishes silently and nothing is sent as garbage.

#include <cstddef>
#include <string>
#include <string_view>

namespace skarn::text {

// Bytes of the UTF-8 sequence that the byte starts; a stray byte counts as one.
size_t Utf8SequenceLength(unsigned char lead);
// Bytes of the sequence at position (within the text), ended early by a byte that cannot continue it.
size_t SequenceLengthAt(std::string_view utf8, size_t position);

// One UTF-8 sequence (as SequenceLengthAt cuts it) as CP932 bytes: itself, its form without
// accents, "?" when it has neither, and nothing for a combining accent.
std::string CharacterToCp932(std::string_view sequence);

std::string Utf8ToCp932Transliterated(std::string_view utf8);

// What the text becomes once it is CP932, in UTF-8 again: the form the widgets hold.
std::string TransliteratedUtf8(std::string_view utf8);

}  // namespace skarn::text
