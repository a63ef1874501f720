/*
 * Edits the caller's text in place through pointers to its buffer, cursor and anchor. The editing
 * methods do nothing while detached, and clamp both offsets before using them because the caller
 * owns them and may have changed them or the text since the last call. Printable bytes, inserted
 * text and pastes all end in InsertCharacter, which replaces the selection; removals go through
 * RemoveRange. A completed insertion or removal leaves the anchor on the cursor, so nothing stays
 * selected.
 */
#include "engine/input/text_editor.h"

#include <algorithm>
#include <cstring>

#include "common/text/text.h"

namespace skarn::engine {

namespace {

constexpr unsigned char kBackspace = 8;
constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kDeleteCharacter = 127;

bool IsControl(unsigned char byte) {
    return byte < kFirstPrintable || byte == kDeleteCharacter;
}

}  // namespace

void CTextEditor::Attach(char* buffer, int maxLength, int* cursor, int* anchor) {
    // Unusable arguments also drop the previous attachment, so later edits cannot land in the old
    // buffer.
    if (buffer == nullptr || cursor == nullptr || anchor == nullptr || maxLength < 0) {
        Detach();
        return;
    }
    buffer_ = buffer;
    maxLength_ = maxLength;
    cursor_ = cursor;
    anchor_ = anchor;
}

void CTextEditor::Detach() {
    buffer_ = nullptr;
    maxLength_ = 0;
    cursor_ = nullptr;
    anchor_ = nullptr;
}

int CTextEditor::Length() const {
    return static_cast<int>(std::strlen(buffer_));
}

void CTextEditor::ClampPositions() {
    const int length = Length();
    *cursor_ = std::clamp(*cursor_, 0, length);
    *anchor_ = std::clamp(*anchor_, 0, length);
}

// Closes the gap by moving the tail together with its terminator, which is the extra byte.
// Removing 1 to 3 from "abcde" moves 3 bytes and leaves "ade". Needs 0 <= from <= to <= length.
void CTextEditor::RemoveRange(int from, int to) {
    const int length = Length();
    std::memmove(buffer_ + from, buffer_ + to, static_cast<size_t>(length - to) + 1);
}

void CTextEditor::MoveLeft(bool shift) {
    if (!Attached()) {
        return;
    }
    ClampPositions();
    *cursor_ = static_cast<int>(CText::PreviousCharStart(buffer_, static_cast<size_t>(*cursor_)));
    // With shift the anchor stays behind, and the selection grows or shrinks with the cursor.
    if (!shift) {
        *anchor_ = *cursor_;
    }
}

void CTextEditor::MoveRight(bool shift) {
    if (!Attached()) {
        return;
    }
    ClampPositions();
    if (*cursor_ < Length()) {
        *cursor_ += static_cast<int>(CText::CharLength(buffer_, static_cast<size_t>(*cursor_)));
    }
    if (!shift) {
        *anchor_ = *cursor_;
    }
}

void CTextEditor::Delete() {
    if (!Attached()) {
        return;
    }
    ClampPositions();
    if (*cursor_ != *anchor_) {
        // A selection is removed whole, also when it reaches the end of the text.
        const int from = std::min(*cursor_, *anchor_);
        RemoveRange(from, std::max(*cursor_, *anchor_));
        *cursor_ = from;
    } else if (*cursor_ < Length()) {
        RemoveRange(*cursor_, *cursor_ + static_cast<int>(CText::CharLength(buffer_, *cursor_)));
    }
    *anchor_ = *cursor_;
}

void CTextEditor::Backspace() {
    if (!Attached()) {
        return;
    }
    ClampPositions();
    if (*cursor_ == 0) {
        return;
    }
    if (*cursor_ != *anchor_) {
        Delete();
        return;
    }
    const int end = *cursor_;
    // Moving left finds where the character starts: with the cursor at 3 behind a two-byte
    // character, it goes to 1 and bytes 1 and 2 are removed.
    MoveLeft(false);
    RemoveRange(*cursor_, end);
    *anchor_ = *cursor_;
}

bool CTextEditor::InsertCharacter(std::string_view character) {
    const int size = static_cast<int>(character.size());
    // maxLength_ leaves out the terminator: with a limit of 4 and 3 bytes in use, a one-byte
    // character fits and a two-byte one does not.
    if (Length() + size > maxLength_) {
        return false;
    }
    if (*cursor_ != *anchor_) {
        Delete();
    }
    const int length = Length();
    // The tail makes room first, terminator included; the ranges can overlap, hence memmove. Two
    // bytes going in at offset 1 of "abc" push "bc" and its zero to offset 3.
    std::memmove(buffer_ + *cursor_ + size, buffer_ + *cursor_, static_cast<size_t>(length - *cursor_) + 1);
    std::memcpy(buffer_ + *cursor_, character.data(), character.size());
    *cursor_ += size;
    *anchor_ = *cursor_;
    return true;
}

void CTextEditor::InsertChar(unsigned char byte) {
    if (!Attached()) {
        return;
    }
    if (byte == kBackspace) {
        Backspace();
        return;
    }
    // A lone lead byte is half a character; it would break the text.
    if (IsControl(byte) || CText::IsLeadByte(byte)) {
        return;
    }
    ClampPositions();
    const char character = static_cast<char>(byte);
    InsertCharacter(std::string_view(&character, 1));
}

void CTextEditor::InsertText(std::string_view text) {
    if (!Attached()) {
        return;
    }
    ClampPositions();
    text = CText::Cut(text, text.size());
    for (size_t position = 0; position < text.size();) {
        const size_t size = CText::CharLength(text, position);
        const std::string_view character = text.substr(position, size);
        position += size;
        const auto first = static_cast<unsigned char>(character[0]);
        if (size == 1 && first == kBackspace) {
            Backspace();
            continue;
        }
        if (size == 1 && (IsControl(first) || CText::IsLeadByte(first))) {
            continue;
        }
        // Going on would let a later one-byte character take the place of a two-byte one that did
        // not fit, leaving a hole in the middle of the text.
        if (!InsertCharacter(character)) {
            return;
        }
    }
}

// Clamps copies of the offsets, leaving the caller's own untouched. Either order works: cursor 5
// and anchor 2 in "abcdef" give "cde".
std::string CTextEditor::SelectedText() const {
    if (!Attached()) {
        return {};
    }
    const int length = Length();
    const int from = std::clamp(std::min(*cursor_, *anchor_), 0, length);
    const int to = std::clamp(std::max(*cursor_, *anchor_), 0, length);
    const std::string_view selection(buffer_ + from, static_cast<size_t>(to - from));
    return std::string(CText::Cut(selection, kTransferMax));
}

void CTextEditor::Paste(std::string_view text) {
    const std::string_view cut = CText::Cut(text, kTransferMax);
    std::string printable;
    for (size_t position = 0; position < cut.size();) {
        const size_t size = CText::CharLength(cut, position);
        // Control bytes have to go before InsertText sees them, since it would take an 8 as a
        // backspace and erase text already in the buffer.
        if (size == 2 || !IsControl(static_cast<unsigned char>(cut[position]))) {
            printable.append(cut.substr(position, size));
        }
        position += size;
    }
    InsertText(printable);
}

}  // namespace skarn::engine
