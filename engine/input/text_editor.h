#pragma once

// The single-line editor behind text entry: edits a caller-owned, zero-terminated Shift-JIS buffer
// with a cursor and an anchor (byte offsets kept by the caller); the selection lies between them.
// Pure logic: the text input feeds it typed characters and clipboard text.

#include <cstddef>
#include <string>
#include <string_view>

namespace skarn::engine {

class CTextEditor {
public:
    // Longest text that Copy hands out and that Paste takes in, in bytes.
    static constexpr size_t kTransferMax = 255;

    // buffer holds at least maxLength + 1 bytes; cursor and anchor are byte offsets into it.
    void Attach(char* buffer, int maxLength, int* cursor, int* anchor);
    void Detach();
    char* GetAttached() const { return buffer_; }

    // One byte of a character message: 8 erases, other control bytes are ignored.
    void InsertChar(unsigned char byte);
    // Typed or pasted Shift-JIS text, character by character: a two-byte character goes in whole or
    // not at all, and the first character that does not fit ends the insertion.
    void InsertText(std::string_view text);
    void Backspace();
    void Delete();
    void MoveLeft(bool shift);
    void MoveRight(bool shift);

    // The selected bytes, cut to kTransferMax on a character boundary.
    std::string SelectedText() const;
    // Clipboard text: at most kTransferMax bytes, cut on a character boundary, control bytes dropped.
    void Paste(std::string_view text);

private:
    bool Attached() const { return buffer_ != nullptr; }
    int Length() const;
    // Keeps the caller's offsets inside the text, so a stale offset never reaches past it.
    void ClampPositions();
    void RemoveRange(int from, int to);
    // Inserts one whole character (1 or 2 bytes) at the cursor when it fits; false when it does not.
    bool InsertCharacter(std::string_view character);

    char* buffer_ = nullptr;
    int maxLength_ = 0;
    int* cursor_ = nullptr;
    int* anchor_ = nullptr;
};

}  // namespace skarn::engine
