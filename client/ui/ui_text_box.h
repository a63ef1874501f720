#pragma once

#include <string>
#include <vector>

#include "client/ui/ui.h"

namespace skarn::client {

// A one-line text entry: the engine's text input edits the buffer of the focused box; the box decides
// focus, reports Enter (state 1 for that frame) and draws the text, the selection, the caret and the
// input method's composition.
class UITextBox : public UI {
public:
    static constexpr int kHeight = 20;
    static constexpr int kEnterKey = 13;
    // The caret shows for this many frames, then hides until the cycle ends.
    static constexpr int kCaretShownFrames = 30;
    static constexpr int kCaretCycleLast = 59;
    static constexpr int kCompositionBytes = 256;

    UITextBox(UI* parent, int x, int y, int width, int capacity, bool keepImeOpen);
    ~UITextBox();
    UITextBox(const UITextBox&) = delete;
    UITextBox& operator=(const UITextBox&) = delete;

    void SetFocus(bool focus);
    void Clear();
    const char* Text() const { return text.data(); }

    void Update();
    void Draw();

    bool focused = false;
    // False: while focused, the input method is switched off every frame.
    bool keepImeOpen;
    int capacity;
    // Byte positions, kept by the engine's text input while focused.
    int caret = 0;
    int anchor = 0;
    int blink = 0;
    // Shift-JIS, zero-terminated, capacity + 1 bytes.
    std::vector<char> text;

    // The caret position drawn last by any box; a moved caret restarts the blinking.
    static int lastDrawnCaret;

private:
    // Draws text[begin, end) at the pen and advances it.
    void DrawPiece(int& penX, int y, const char* pieceText, int begin, int end, uint32_t colour) const;
    void DrawCompositionAndCaret(int& penX, int top);
};

}  // namespace skarn::client
