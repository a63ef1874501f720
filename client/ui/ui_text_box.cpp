/*
 * Shows and focuses a one-line text field whose characters are edited elsewhere: on focus it lends
 * its buffer, caret and anchor to the engine's text input by pointer. Update settles focus, input
 * method and Enter; Draw then lays the pieces out from left to right with one pen position,
 * putting the input method's composition in at the caret. The blink counter is advanced in Update
 * but restarted from both, so the caret's rhythm relies on the two being called in each frame.
 */
#include "client/ui/ui_text_box.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "client/shell/scene.h"
#include "client/ui/ui_draw.h"
#include "engine/font/font.h"
#include "engine/graphics/primitive.h"
#include "engine/input/input.h"
#include "engine/input/text_input.h"

namespace skarn::client {

using engine::CPrimitive;
using engine::CTextInput;
using engine::kBlendAlpha;
using engine::kBlendInvert;

namespace {

constexpr int kTextInset = 3;
constexpr int kCaretOffset = 2;
constexpr int kCaretBottom = 19;
constexpr uint32_t kCompositionColour = 0xff8080ff;
constexpr uint32_t kTargetClauseColour = 0xffff8080;

}  // namespace

int UITextBox::lastDrawnCaret = 0;

// The capacity parameter hides the member, so the buffer size is taken from this->capacity, where
// a negative value has become 0. That needs capacity to stay declared before text, as members are
// initialised in that order. A capacity of 0 still gives one byte for the terminator.
UITextBox::UITextBox(UI* parent, int x, int y, int width, int capacity, bool keepImeOpen)
    : UI(parent, x, y, width, kHeight),
      keepImeOpen(keepImeOpen),
      capacity(std::max(capacity, 0)),
      text(static_cast<size_t>(this->capacity) + 1, '\0') {}

UITextBox::~UITextBox() {
    // The engine holds pointers into this object while the box is attached, so they must be given
    // up before the members go.
    SetFocus(false);
}

void UITextBox::SetFocus(bool focus) {
    if (focus == focused) {
        return;
    }
    focused = focus;
    if (focus) {
        // A newly focused box starts with the caret behind its text and nothing selected.
        caret = anchor = static_cast<int>(std::strlen(text.data()));
        CTextInput::Attach(text.data(), capacity, &caret, &anchor);
    } else if (CTextInput::GetAttached() == text.data()) {
        // Reached while the engine still edits this buffer. On a click from one box to another,
        // the new box may have attached itself already if its Update ran first, and detaching then
        // would cut off the new one.
        CTextInput::Detach();
    }
}

void UITextBox::Clear() {
    // Overwrites in place instead of emptying the vector: an attached engine keeps the buffer's
    // address and capacity, so neither may change.
    std::fill(text.begin(), text.end(), '\0');
    caret = anchor = 0;
}

void UITextBox::Update() {
    if (!visible) {
        // Also gives up the engine's text input, so typing cannot reach a hidden box.
        SetFocus(false);
        state = 0;
        return;
    }
    if (focused && !keepImeOpen && CTextInput::IsOpen()) {
        CTextInput::Close();
    }
    if (LeftButton(CInput::kPressed)) {
        // A press inside takes the focus and a press anywhere else drops it, so boxes need not
        // know about each other.
        SetFocus(ContainsCursor());
        if (focused) {
            blink = 0;
        }
    }
    ++blink;
    state = focused && GameInput().GetLastKey() == kEnterKey ? 1 : 0;
}

void UITextBox::DrawPiece(int& penX, int y, const char* pieceText, int begin, int end,
                          uint32_t colour) const {
    // Without a font the pen stays where it is, so measured widths come out as 0.
    if (textFont == nullptr || end <= begin) {
        return;
    }
    penX += textFont->DrawPlainText(penX, y, colour,
                                    std::string_view(pieceText + begin, static_cast<size_t>(end - begin)));
}

void UITextBox::DrawCompositionAndCaret(int& penX, int top) {
    char composition[kCompositionBytes];
    CTextInput::GetComposition(composition, kCompositionBytes);
    const int length = static_cast<int>(std::strlen(composition));
    // Cuts the composition into before, target clause and after. With 8 bytes, a target start of 4
    // and a clause length of 2, the pieces are [0, 4), [4, 6) and [6, 8), and the caret stands
    // before the clause. Without a clause the cut moves to the composition's cursor and the middle
    // piece is empty.
    int split = std::clamp(CTextInput::GetTargetStart(), 0, length);
    int clause = CTextInput::GetClauseLength(split);
    if (clause <= 0) {
        split = std::clamp(CTextInput::GetCompositionCursor(), 0, length);
        clause = 0;
    }
    const int clauseEnd = std::min(split + clause, length);
    const int textTop = top + kTextInset;
    DrawPiece(penX, textTop, composition, 0, split, kCompositionColour);

    if (caret != lastDrawnCaret) {
        blink = 0;
    }
    // The height passed is 19 - 3 = 16, the same span as the caret line.
    CTextInput::PlaceCandidateWindow(penX + kCaretOffset, textTop, top + kCaretBottom - textTop);
    // Counts 0 to 29 draw the caret and 30 to 59 hide it; 60 hides it once more and starts the
    // count again.
    if (blink < kCaretShownFrames) {
        const auto caretX = static_cast<float>(penX + kCaretOffset);
        CPrimitive::Begin(kBlendAlpha);
        CPrimitive::Line(caretX, static_cast<float>(textTop), caretX, static_cast<float>(top + kCaretBottom),
                         ui_draw::kBlack);
        CPrimitive::End();
    } else if (blink > kCaretCycleLast) {
        blink = 0;
    }
    lastDrawnCaret = caret;

    DrawPiece(penX, textTop, composition, split, clauseEnd, kTargetClauseColour);
    DrawPiece(penX, textTop, composition, clauseEnd, length, kCompositionColour);
}

void UITextBox::Draw() {
    if (!visible) {
        return;
    }
    const int left = AbsoluteX();
    const int top = AbsoluteY();
    CPrimitive::Begin(kBlendAlpha);
    ui_draw::FramedBox(Rect{left, top, left + width, top + kHeight}, ui_draw::kWhite);
    CPrimitive::End();
    if (textFont != nullptr) {
        textFont->Begin();
    }
    const int length = static_cast<int>(std::strlen(text.data()));
    // The positions are clamped to the current length because the pieces below index the buffer
    // with them.
    const int caretAt = std::clamp(caret, 0, length);
    const int anchorAt = std::clamp(anchor, 0, length);
    const int textTop = top + kTextInset;
    const int penStart = left + kTextInset;
    int penX = penStart;
    // Selection ends relative to the text's start; both 0 without a selection.
    int selectionStart = 0;
    int selectionEnd = 0;

    // The text is drawn in pieces so that the pen gives the selection's edges in pixels. With 6
    // bytes, anchor 1 and caret 4, the pieces are [0, 1), [1, 4) and, after the composition, [4,
    // 6).
    if (anchorAt < caretAt) {
        DrawPiece(penX, textTop, text.data(), 0, anchorAt, ui_draw::kBlack);
        selectionStart = penX - penStart;
        DrawPiece(penX, textTop, text.data(), anchorAt, caretAt, ui_draw::kBlack);
        selectionEnd = penX - penStart;
    } else {
        DrawPiece(penX, textTop, text.data(), 0, caretAt, ui_draw::kBlack);
    }
    if (focused) {
        DrawCompositionAndCaret(penX, top);
    }
    // With the caret before the anchor, the selected piece follows the composition, so its start
    // is measured after the composition has moved the pen.
    if (caretAt < anchorAt) {
        selectionStart = penX - penStart;
        DrawPiece(penX, textTop, text.data(), caretAt, anchorAt, ui_draw::kBlack);
        selectionEnd = penX - penStart;
        DrawPiece(penX, textTop, text.data(), anchorAt, length, ui_draw::kBlack);
    } else {
        DrawPiece(penX, textTop, text.data(), caretAt, length, ui_draw::kBlack);
    }

    // White under the invert blend turns the selected text and its background over.
    CPrimitive::Begin(kBlendInvert);
    // Without a selection both edges equal penStart and the box has no width.
    CPrimitive::FillBox(Rect{penStart + selectionStart, textTop, penStart + selectionEnd, top + kCaretBottom},
                        ui_draw::kWhite);
    CPrimitive::End();
    if (textFont != nullptr) {
        textFont->End();
    }
}

}  // namespace skarn::client
