/*
 * Joins SDL's text events, the input method and the clipboard to one shared editor and
 * composition. StartTextInput sets the window and Attach then gives the editor a caller's buffer;
 * edits are ignored until both are there. Committed text goes into the buffer, while text still
 * being composed is kept apart for the caller to query. Key presses edit, and while the input
 * method is closed they also type characters directly.
 */
#include "engine/input/text_input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/app/application.h"
#include "engine/app/window_scaling.h"
#include "engine/input/clipboard.h"
#include "engine/input/cp932_conversion.h"
#include "engine/input/input_events.h"
#include "engine/input/text_editor.h"
#include "engine/input/text_input_device.h"

namespace skarn::engine {

namespace {

constexpr unsigned char kBackspaceCharacter = 8;

// Text not yet committed. The positions are byte offsets into the Shift-JIS text, not the
// character counts that SDL reports.
struct Composition {
    std::string text;  // Shift-JIS
    int targetStart = 0;
    int targetLength = 0;
    int cursor = 0;
};

struct TextInputState {
    SDL_Window* window = nullptr;
    // The input method is switched off: SDL's text input is stopped and keys type their characters.
    bool directKeys = false;
    CTextEditor editor;
    Composition composition;
    SDL_Rect candidateWindow{};
};

TextInputState& State() {
    static TextInputState state;
    return state;
}

bool Editable() {
    return State().window != nullptr && State().editor.GetAttached() != nullptr;
}

// The composition's text with its target clause (start and length in characters).
void SetComposition(const char* utf8, int start, int length) {
    const input::ConvertedText converted = input::ConvertUtf8ToCp932(utf8 != nullptr ? utf8 : "");
    Composition& composition = State().composition;
    composition.text = converted.cp932;
    // Characters differ in byte length, so start and end are each looked up and the length is
    // their difference. For three two-byte characters the offsets are 0, 2, 4, 6; start 1 and
    // length 2 become byte 2 and 4 bytes.
    composition.targetStart = converted.OffsetOfCharacter(start);
    composition.targetLength =
        length > 0 ? converted.OffsetOfCharacter(start + length) - composition.targetStart : 0;
    composition.cursor = composition.targetStart;
}

// With the input method off: the character a key types on a US layout, or 0.
char DirectCharacter(const SDL_Keysym& key) {
    // The two tables run in parallel and must keep the same order and length: ";" at index 16
    // pairs with ":" at index 16.
    static constexpr std::string_view kUnshifted = "`1234567890-=[]\\;',./";
    static constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";
    // The same key press has already gone through HandleEditingKey, so Ctrl+V must not type a "v"
    // after pasting.
    if ((key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) {
        return 0;
    }
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
        // Shift and Caps Lock cancel each other out: both on gives a lower-case letter.
        const bool upper = shift != ((key.mod & KMOD_CAPS) != 0);
        return static_cast<char>((upper ? 'A' : 'a') + (key.sym - SDLK_a));
    }
    if (key.sym >= SDLK_KP_1 && key.sym <= SDLK_KP_9) {
        return static_cast<char>('1' + (key.sym - SDLK_KP_1));
    }
    // SDL numbers the keypad 1 to 9 and then 0, so zero falls outside the range above.
    if (key.sym == SDLK_KP_0) {
        return '0';
    }
    if (key.sym == SDLK_SPACE) {
        return ' ';
    }
    // Codes above ASCII must stop here, because the cast below keeps only the low byte: F2 ends in
    // 0x3B and would type ";".
    if (key.sym <= 0 || key.sym > 0x7F) {
        return 0;
    }
    const size_t index = kUnshifted.find(static_cast<char>(key.sym));
    if (index == std::string_view::npos) {
        return 0;
    }
    return shift ? kShifted[index] : kUnshifted[index];
}

// Undoes Close. Both Attach and Detach call it, so the input method stays switched off only until
// the field changes.
void ReopenInputMethod() {
    if (State().window != nullptr && State().directKeys) {
        State().directKeys = false;
        SDL_StartTextInput();
    }
}

// The editing keys; while the input method composes, the keys are its own.
void HandleEditingKey(const SDL_KeyboardEvent& key) {
    if (!State().composition.text.empty()) {
        return;
    }
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    const bool control = (key.keysym.mod & KMOD_CTRL) != 0;
    switch (key.keysym.sym) {
        case SDLK_LEFT:
            CTextInput::MoveLeft(shift);
            break;
        case SDLK_RIGHT:
            CTextInput::MoveRight(shift);
            break;
        case SDLK_DELETE:
            CTextInput::Delete();
            break;
        case SDLK_BACKSPACE:
            CTextInput::InsertChar(kBackspaceCharacter);
            break;
        case SDLK_c:
            // Without Ctrl the letter is ordinary typing and reaches the editor as a text event or
            // through DirectCharacter.
            if (control) {
                CTextInput::Copy();
            }
            break;
        case SDLK_x:
            if (control) {
                CTextInput::Cut();
            }
            break;
        case SDLK_v:
            if (control) {
                CTextInput::Paste();
            }
            break;
        default:
            break;
    }
}

}  // namespace

namespace input {

void StartTextInput(SDL_Window* window) {
    State().window = window;
    State().directKeys = false;
    State().composition = {};
    SDL_StartTextInput();
}

// Also lets go of the caller's buffer and offsets, so a field has to be attached again after the
// window changes.
void StopTextInput() {
    if (State().window != nullptr) {
        SDL_StopTextInput();
    }
    State().window = nullptr;
    State().directKeys = false;
    State().editor.Detach();
    State().composition = {};
    State().candidateWindow = {};
}

void HandleTextEvent(const SDL_Event& event) {
    if (State().window == nullptr) {
        return;
    }
    switch (event.type) {
        case SDL_TEXTINPUT:
            // Cleared even when no field is attached: a leftover composition would keep
            // HandleEditingKey from acting on any key.
            State().composition = {};
            if (Editable()) {
                State().editor.InsertText(ConvertUtf8ToCp932(event.text.text).cp932);
            }
            break;
        case SDL_TEXTEDITING:
            SetComposition(event.edit.text, event.edit.start, event.edit.length);
            break;
        // A composition too long for the short event arrives whole in the extended one.
        case SDL_TEXTEDITING_EXT:
            SetComposition(event.editExt.text, event.editExt.start, event.editExt.length);
            break;
        case SDL_KEYDOWN:
            HandleEditingKey(event.key);
            // Keys handled above are not typed a second time: Backspace, for one, is not in the
            // tables of DirectCharacter and yields 0.
            if (State().directKeys) {
                if (const char character = DirectCharacter(event.key.keysym)) {
                    CTextInput::InsertChar(static_cast<unsigned char>(character));
                }
            }
            break;
        default:
            break;
    }
}

SDL_Rect PlacedCandidateWindow() {
    return State().candidateWindow;
}

}  // namespace input

void CTextInput::PlaceCandidateWindow(int x, int y, int height) {
    SDL_Window* window = State().window;
    if (window == nullptr) {
        return;
    }
    int width = 0;
    int pictureHeight = 0;
    CApplication::GetScreenSize(&width, &pictureHeight);
    // Maps the place from picture to window coordinates, with a height of at least 1 so that the
    // rectangle is never passed in flat.
    const SDL_Rect rect = PictureRectInWindow(window, width, pictureHeight, {x, y, 1, std::max(height, 1)});
    SDL_Rect& placed = State().candidateWindow;
    // The input method is told only when the place changes, not every frame.
    if (rect.x != placed.x || rect.y != placed.y || rect.w != placed.w || rect.h != placed.h) {
        placed = rect;
        SDL_SetTextInputRect(&placed);
    }
}

void CTextInput::Attach(char* buffer, int maxLength, int* cursor, int* anchor) {
    // Has to come before the editor is attached: when the window has changed, this call detaches
    // the editor and would throw away a fresh attachment.
    input::FollowWindow();
    if (State().window == nullptr) {
        return;
    }
    ReopenInputMethod();
    State().editor.Attach(buffer, maxLength, cursor, anchor);
}

void CTextInput::Detach() {
    ReopenInputMethod();
    State().editor.Detach();
}

char* CTextInput::GetAttached() {
    return State().editor.GetAttached();
}

void* CTextInput::GetContext() {
    return State().window;
}

bool CTextInput::IsOpen() {
    return State().window != nullptr && !State().directKeys;
}

// Switches to direct typing, where key presses produce the characters. The composition is dropped
// both in SDL and here, so that the editing keys work again at once.
void CTextInput::Close() {
    if (State().window == nullptr || State().directKeys) {
        return;
    }
    SDL_ClearComposition();
    SDL_StopTextInput();
    State().directKeys = true;
    State().composition = {};
}

void CTextInput::GetComposition(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return;
    }
    std::memset(buffer, 0, static_cast<size_t>(size));
    const std::string& text = State().composition.text;
    // All or nothing: 6 bytes of text need a size of at least 7, which leaves a zero at the end.
    // In a smaller buffer the caller gets an empty string, not a cut one.
    if (static_cast<size_t>(size) > text.size()) {
        std::memcpy(buffer, text.data(), text.size());
    }
}

int CTextInput::GetTargetStart() {
    if (State().window == nullptr) {
        return 0;
    }
    const Composition& composition = State().composition;
    // With no target clause, the end of the text stands in for its start.
    return composition.targetLength > 0 ? composition.targetStart : static_cast<int>(composition.text.size());
}

int CTextInput::GetClauseLength(int offset) {
    const Composition& composition = State().composition;
    if (State().window == nullptr || composition.text.empty()) {
        return 0;
    }
    // The input method names one clause, the target; the text before and after it are clauses too.
    const int length = static_cast<int>(composition.text.size());
    const int targetStart = composition.targetLength > 0 ? composition.targetStart : 0;
    // A 10-byte text with a target of 2 bytes at 4 gives 0, 4, 6, 10. Offset 0 then returns 4,
    // offset 4 returns 2 and offset 6 returns 4; an offset between boundaries, such as 5, or the
    // end itself returns 0.
    const std::array<int, 4> boundaries = {0, targetStart, targetStart + composition.targetLength, length};
    for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
        if (boundaries[i] == offset) {
            // Boundaries coincide when the target touches either end or is missing, so equal ones
            // are skipped. With no target they are 0, 0, 0, 10, and offset 0 returns the whole 10.
            const auto next =
                std::find_if(boundaries.begin() + static_cast<ptrdiff_t>(i) + 1, boundaries.end(),
                             [offset](int boundary) { return boundary > offset; });
            return next != boundaries.end() ? *next - offset : 0;
        }
    }
    return 0;
}

int CTextInput::GetCompositionCursor() {
    return State().window != nullptr ? State().composition.cursor : 0;
}

void CTextInput::InsertChar(unsigned char byte) {
    if (Editable()) {
        State().editor.InsertChar(byte);
    }
}

void CTextInput::Backspace() {
    if (Editable()) {
        State().editor.Backspace();
    }
}

void CTextInput::Delete() {
    if (Editable()) {
        State().editor.Delete();
    }
}

void CTextInput::MoveLeft(bool shift) {
    if (Editable()) {
        State().editor.MoveLeft(shift);
    }
}

void CTextInput::MoveRight(bool shift) {
    if (Editable()) {
        State().editor.MoveRight(shift);
    }
}

void CTextInput::Copy() {
    if (Editable()) {
        // The temporary string lives until the call returns, which keeps the pointer valid for
        // SetText.
        CClipboard::SetText(State().editor.SelectedText().c_str());
    }
}

void CTextInput::Cut() {
    if (Editable()) {
        // Copying comes first because Delete removes the selected bytes and collapses the
        // selection.
        Copy();
        State().editor.Delete();
    }
}

void CTextInput::Paste() {
    if (!Editable()) {
        return;
    }
    // Holds the longest paste, 255 bytes, plus the terminator that GetText writes.
    char text[CTextEditor::kTransferMax + 1];
    if (CClipboard::GetText(text, sizeof text)) {
        State().editor.Paste(text);
    }
}

}  // namespace skarn::engine
