#pragma once

namespace skarn::engine {

// Text entry of the main window: typed characters, the editing keys and the clipboard go into the one
// attached buffer (Shift-JIS), and the input method's composition is kept for the game to draw.
// Main thread only.

class CTextInput {
public:
    // Binds the game's buffer (room for maxLength + 1 bytes) with its cursor and anchor; ignored while
    // there is no input context.
    static void Attach(char* buffer, int maxLength, int* cursor, int* anchor);
    static void Detach();
    static char* GetAttached();
    // The window whose text input this is, or null before bring-up and after shutdown.
    static void* GetContext();

    // Whether the input method is on. Close cancels any composition and switches it off: keys then
    // type their characters directly, until a buffer is attached or detached again.
    static bool IsOpen();
    static void Close();

    // Clears the buffer and copies the composition into it when it fits (size above its length).
    static void GetComposition(char* buffer, int size);
    // Byte offset of the target clause; the composition's length when it has none; 0 without context.
    static int GetTargetStart();
    // Byte length of the clause that starts at the offset, or 0.
    static int GetClauseLength(int offset);
    // Byte offset of the input method's cursor in the composition.
    static int GetCompositionCursor();

    // Puts the input method's candidate window at a caret of the given height (screen pixels of the
    // game's picture); the frame maps it into the window as the picture is scaled.
    static void PlaceCandidateWindow(int x, int y, int height);

    static void InsertChar(unsigned char byte);
    static void Backspace();
    static void Delete();
    static void MoveLeft(bool shift);
    static void MoveRight(bool shift);
    static void Copy();
    static void Cut();
    static void Paste();
};

}  // namespace skarn::engine
