/*
 * Draws the host's dialogs with ImGui inside the game's picture and turns SDL input into
 * notifications for their owners. HandleEvent sees input first: it runs the focused edit's filter,
 * passes the rest to the widgets and tells the caller whether a dialog took it. DrawDialogs then
 * builds a frame from the host's state, writes the user's changes back into the controls and
 * queues messages instead of calling procedures. The focus found while drawing one frame steers
 * the filtering of keys until the next. AttachRenderer must come before both, and the OpenGL
 * context must be current for drawing and detaching.
 */
#include "engine/dialog/dialog_renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/text/encoding.h"
#include "common/text/text_table.h"
#include "common/text/transliteration.h"
#include "engine/app/application.h"
#include "engine/app/failure_report.h"
#include "engine/app/platform.h"
#include "engine/app/redraw_schedule.h"
#include "engine/app/virtual_keys.h"
#include "engine/dialog/dialog_font.h"
#include "engine/dialog/dialog_state.h"
#include "engine/input/text_input.h"

namespace skarn::engine {

namespace dialog {

namespace {

// Sizes of a message box in picture pixels. Ordinary dialogs are laid out in dialog units instead.
constexpr float kBoxMargin = 12.0f;
constexpr float kBoxIconSize = 32.0f;
constexpr float kBoxButtonWidth = 75.0f;
constexpr float kBoxButtonHeight = 23.0f;
// The id of the control that holds a box's text. The box code looks it up by this id and counts
// the remaining controls as buttons.
constexpr int kBoxTextId = 0;

// The window's input as events told it; the back end's own reading of the window system's mouse
// state does not see injected events.
struct MouseState {
    // Outside the picture until the first mouse event; the position is not handed to ImGui before
    // known is set.
    float x = -1.0f;
    float y = -1.0f;
    bool known = false;
    bool held[3] = {};
    // Remembers a press until a frame has shown it, so a button pressed and released between two
    // frames still counts as a click.
    bool pressed[3] = {};
};

// What the renderer keeps between calls. DetachRenderer resets it as a whole, which also forgets
// the mouse.
struct Renderer {
    bool attached = false;
    MouseState mouse;
};

Renderer& TheRenderer() {
    static Renderer renderer;
    return renderer;
}

// Shorthand for the host's shared state, which this code reads and changes directly without going
// through the host's operations.
CDialogHost::State& HostState() {
    return DialogHost().InternalState();
}

// Multi-line controls keep Windows line breaks in their text; the widgets break at line feeds.
std::string ToDisplay(const std::string& cp932) {
    std::string shown;
    shown.reserve(cp932.size());
    for (size_t i = 0; i < cp932.size(); ++i) {
        // Drops a carriage return just when a line feed follows, so "a\r\nb" becomes "a\nb" and a
        // lone carriage return stays. Scanning bytes is enough, because the second byte of a CP932
        // character is never a control code.
        if (cp932[i] == '\r' && i + 1 < cp932.size() && cp932[i + 1] == '\n') {
            continue;
        }
        shown += cp932[i];
    }
    return skarn::text::Cp932ToUtf8ForDisplay(shown);
}

// The way back from ToDisplay: turns the widget's UTF-8 into CP932 and, for multi-line edits, puts
// a carriage return before each line feed. "a\nb" becomes four bytes, so a line break counts as
// two bytes against a text limit.
std::string FromEdit(const std::string& utf8, bool multiLine) {
    std::string withBreaks;
    for (char c : utf8) {
        if (c == '\n' && multiLine) {
            withBreaks += '\r';
        }
        withBreaks += c;
    }
    return skarn::text::Utf8ToCp932Transliterated(withBreaks);
}

// An id other than yes or no gets the OK label.
const char* BoxButtonLabel(int id) {
    switch (id) {
        case kIdYes:
            return skarn::text::kYesButton.Utf8().data();
        case kIdNo:
            return skarn::text::kNoButton.Utf8().data();
        default:
            return "OK";
    }
}

// Appends to the host's queue and returns at once. Running a procedure here could create or
// destroy dialogs while DrawDialogs is still walking through them.
void Notify(Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    HostState().notifications.push_back({dialog, message, wParam, lParam});
}

// The id travels twice: cut to 16 bits beside the code in wParam, and whole in lParam.
void NotifyCommand(const Dialog& dialog, const Control& control, uint16_t code) {
    Notify(dialog.handle, kCommand, MakeWParam(static_cast<uint16_t>(control.definition.id), code),
           control.definition.id);
}

// Stores the rectangle of the item ImGui handled last, so it must be called directly after the
// widget and before anything else is submitted. ControlRectangle reads the result.
void Remember(Control& control) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    control.drawn = {min.x, min.y, max.x, max.y};
}

// Builds an ImGui id such as "##edit5" from the prefix and the control's id. Controls with the
// same prefix need different ids within a dialog, or ImGui would treat them as one widget.
std::string WidgetId(const char* prefix, const Control& control) {
    return std::string(prefix) + std::to_string(control.definition.id);
}

// Converts the text again only after it was marked stale. The push flag is needed because an edit
// being typed in works on ImGui's own copy and would otherwise ignore the new buffer.
void RefreshShownText(Control& control) {
    if (control.editBufferStale) {
        control.editBuffer = ToDisplay(control.text);
        control.editBufferStale = false;
        control.pushToWidget = true;
    }
}

// ImGui calls this from inside InputText, with the control passed as user data. It grows the
// buffer, refuses characters, enforces the byte limit and replaces the text when code has changed
// it.
int EditCallback(ImGuiInputTextCallbackData* data) {
    Control& control = *static_cast<Control*>(data->UserData);
    switch (data->EventFlag) {
        case ImGuiInputTextFlags_CallbackResize:
            // Resizing can move the string's storage, so the widget must be given the new pointer.
            control.editBuffer.resize(static_cast<size_t>(data->BufTextLen));
            data->Buf = control.editBuffer.data();
            return 0;
        case ImGuiInputTextFlags_CallbackCharFilter: {
            const ImWchar character = data->EventChar;
            if ((control.definition.style & kDigitsOnly) != 0 && (character < '0' || character > '9')) {
                // A result of 1 makes ImGui drop the character.
                return 1;
            }
            // Room for the longest UTF-8 character, four bytes, and the terminator.
            char utf8[5] = {};
            ImTextCharToUtf8(utf8, character);
            // A character that CP932 cannot hold is refused here.
            return skarn::text::Utf8ToCp932(utf8).has_value() ? 0 : 1;
        }
        case ImGuiInputTextFlags_CallbackEdit: {
            // Keep the text within the byte limit counted in CP932: what was just typed or pasted
            // before the caret goes.
            const bool multiLine = (control.definition.style & kMultiLine) != 0;
            // Each pass removes one character before the caret and measures again. With a limit of
            // 4 and three two-byte characters typed, 6 bytes are too many, so the last character
            // goes and 4 remain. The loop also ends when the caret reaches the start; text behind
            // the caret is left alone even if it is still too long.
            while (data->CursorPos > 0 &&
                   FromEdit(std::string(data->Buf, data->BufTextLen), multiLine).size() > control.limit) {
                int start = data->CursorPos - 1;
                // Bytes of the form 10xxxxxx continue a UTF-8 character. Stepping back over them
                // to the lead byte removes the character whole and leaves no broken sequence.
                while (start > 0 && (static_cast<unsigned char>(data->Buf[start]) & 0xC0) == 0x80) {
                    --start;
                }
                data->DeleteChars(start, data->CursorPos - start);
            }
            return 0;
        }
        case ImGuiInputTextFlags_CallbackAlways:
            if (control.pushToWidget) {
                // Swaps ImGui's working copy for the text set by code while the edit is active.
                data->DeleteChars(0, data->BufTextLen);
                data->InsertChars(0, control.editBuffer.c_str());
                if (control.scrollToEnd) {
                    data->CursorPos = data->BufTextLen;
                }
                control.pushToWidget = false;
            }
            return 0;
        default:
            return 0;
    }
}

// Draws an edit in one of two ways: a read-only multi-line edit becomes a scrolling text area, any
// other becomes an ImGui input field. Changes by the user go back into the control's CP932 text
// and are announced with kEditChange.
void DrawEdit(Dialog& dialog, Control& control, const ImVec2& size) {
    CDialogHost::State& state = HostState();
    const uint32_t style = control.definition.style;
    const bool multiLine = (style & kMultiLine) != 0;
    const bool readOnly = (style & kReadOnly) != 0;
    RefreshShownText(control);
    if (multiLine && readOnly) {
        // A log: wrapped text that follows what is appended.
        const bool white = (style & kWhiteBackground) != 0;
        ImGui::PushStyleColor(ImGuiCol_ChildBg,
                              white ? IM_COL32(255, 255, 255, 255) : IM_COL32(240, 240, 240, 255));
        ImGui::BeginChild(WidgetId("##log", control).c_str(), size, true);
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(control.editBuffer.c_str(),
                               control.editBuffer.c_str() + control.editBuffer.size());
        ImGui::PopTextWrapPos();
        if (control.scrollToEnd) {
            // Brings the end of the text to the bottom edge. The request is cleared afterwards so
            // that the user can scroll back in later frames.
            ImGui::SetScrollHereY(1.0f);
            control.scrollToEnd = false;
        }
        ImGui::EndChild();
        ImGui::PopStyleColor();
        // After EndChild the last item is the child window itself, so this stores the whole area
        // and not the text inside it.
        Remember(control);
        return;
    }
    if (dialog.focusRequest == control.definition.id) {
        // Applies to the next widget submitted, so it must stand before the input field. Clearing
        // the request makes it take the focus once and not in each frame.
        ImGui::SetKeyboardFocusHere();
        dialog.focusRequest = 0;
    }
    // The resize callback lets a std::string serve as the buffer, and the always callback is where
    // text set by code replaces the text being edited.
    ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackCharFilter |
                                ImGuiInputTextFlags_CallbackEdit | ImGuiInputTextFlags_CallbackAlways;
    if (readOnly) {
        flags |= ImGuiInputTextFlags_ReadOnly;
    }
    const std::string id = WidgetId("##edit", control);
    bool changed = false;
    if (multiLine) {
        // ImGui counts the terminator in the buffer size. A string with capacity 15 has storage
        // for 16 characters, hence the added 1.
        changed =
            ImGui::InputTextMultiline(id.c_str(), control.editBuffer.data(),
                                      control.editBuffer.capacity() + 1, size, flags, EditCallback, &control);
    } else {
        ImGui::SetNextItemWidth(size.x);
        changed = ImGui::InputText(id.c_str(), control.editBuffer.data(), control.editBuffer.capacity() + 1,
                                   flags, EditCallback, &control);
    }
    // Cleared even when the callback did not run: ImGui calls it for an active field, while an
    // inactive one reads the buffer directly and already shows the new text.
    control.pushToWidget = false;
    control.scrollToEnd = false;
    // HandleEvent uses this pair to find the filter for the keys that arrive before the next
    // frame.
    if (ImGui::IsItemActive()) {
        state.focusedDialog = dialog.handle;
        state.focusedControl = control.definition.id;
    }
    if (changed) {
        // The widget writes through the raw pointer, so the string's own length may be out of
        // date. It is cut at the terminator before the text is converted.
        control.editBuffer.resize(std::char_traits<char>::length(control.editBuffer.c_str()));
        control.text = FromEdit(control.editBuffer, multiLine);
        NotifyCommand(dialog, control, kEditChange);
    }
    Remember(control);
}

// Draws text wrapped to the control's width and clipped to its rectangle. Alignment moves the
// wrapped block as a whole: with a width of 100 and text 60 wide, centring shifts it by 20 and
// right alignment by 40. Text wider than the control starts at the left edge.
void DrawStatic(const Control& control, const ImVec2& position, const ImVec2& size) {
    const std::string& shown = control.editBuffer;
    const ImVec2 extent = ImGui::CalcTextSize(shown.c_str(), nullptr, false, size.x);
    float x = position.x;
    if ((control.definition.style & kAlignCentre) != 0) {
        x += std::max(0.0f, (size.x - extent.x) / 2);
    } else if ((control.definition.style & kAlignRight) != 0) {
        x += std::max(0.0f, size.x - extent.x);
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(position, ImVec2(position.x + size.x, position.y + size.y), true);
    draw->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(x, position.y),
                  ImGui::GetColorU32(ImGuiCol_Text), shown.c_str(), nullptr, size.x);
    draw->PopClipRect();
}

void DrawGroup(const Control& control, const ImVec2& position, const ImVec2& size) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The frame's top edge lies half a line down, so it runs through the middle of the caption.
    const float half = ImGui::GetFontSize() / 2;
    draw->AddRect(ImVec2(position.x, position.y + half), ImVec2(position.x + size.x, position.y + size.y),
                  ImGui::GetColorU32(ImGuiCol_Border));
    const std::string& shown = control.editBuffer;
    if (!shown.empty()) {
        const ImVec2 extent = ImGui::CalcTextSize(shown.c_str());
        const ImVec2 at(position.x + 8, position.y);
        // Covers the frame behind the caption with the window colour, leaving a gap of 2 pixels on
        // either side of the text.
        draw->AddRectFilled(ImVec2(at.x - 2, at.y), ImVec2(at.x + extent.x + 2, at.y + extent.y),
                            ImGui::GetColorU32(ImGuiCol_WindowBg));
        draw->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), shown.c_str());
    }
}

// The rows of a combo box or list; choosing another row selects it and tells the owner.
void DrawSelectableRows(const Dialog& dialog, Control& control) {
    for (int row = 0; row < static_cast<int>(control.rows.size()); ++row) {
        // The index in the id keeps rows with equal texts apart.
        const std::string rowLabel = ToDisplay(control.rows[row]) + "##row" + std::to_string(row);
        // Clicking the row that is already selected changes nothing and sends nothing.
        if (ImGui::Selectable(rowLabel.c_str(), row == control.selection) && row != control.selection) {
            // Stored before the notification is queued, so the owner reads the new row when the
            // message arrives.
            control.selection = row;
            NotifyCommand(dialog, control, kSelChange);
        }
    }
}

// Draws one control at its place in the dialog and applies what the user did to it. The new value
// is stored first and the message queued after it. Dialog units are converted to pixels here,
// relative to the origin of the client area.
void DrawControl(Dialog& dialog, Control& control, const ImVec2& origin) {
    const ImVec2 position(origin.x + DialogUnitsToPixelsX(control.definition.x),
                          origin.y + DialogUnitsToPixelsY(control.definition.y));
    const ImVec2 size(static_cast<float>(DialogUnitsToPixelsX(control.definition.width)),
                      static_cast<float>(DialogUnitsToPixelsY(control.definition.height)));
    ImGui::SetCursorScreenPos(position);
    ImGui::BeginDisabled(!control.enabled);
    // DrawEdit refreshes its own text.
    if (control.definition.kind != ControlKind::kEdit) {
        RefreshShownText(control);
    }
    // ImGui takes the id from "###" onwards, so changing the visible text does not make it a
    // different widget in the middle of a click.
    const std::string label = control.editBuffer + WidgetId("###control", control);
    switch (control.definition.kind) {
        case ControlKind::kStatic:
            DrawStatic(control, position, size);
            // Statics and groups are painted straight into the draw list and are no ImGui items,
            // so Remember would store some earlier widget's rectangle.
            control.drawn = {position.x, position.y, position.x + size.x, position.y + size.y};
            break;
        case ControlKind::kGroup:
            DrawGroup(control, position, size);
            control.drawn = {position.x, position.y, position.x + size.x, position.y + size.y};
            break;
        case ControlKind::kEdit:
            DrawEdit(dialog, control, size);
            break;
        case ControlKind::kButton: {
            const bool isDefault = (control.definition.style & kDefaultButton) != 0;
            if (isDefault) {
                // The default button is set apart here by a thicker border; the style has no other
                // effect on this widget.
                ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
            }
            if (ImGui::Button(label.c_str(), size)) {
                NotifyCommand(dialog, control, kClicked);
            }
            if (isDefault) {
                ImGui::PopStyleVar();
            }
            Remember(control);
            break;
        }
        case ControlKind::kCheck: {
            bool checked = control.checked;
            bool clicked = false;
            if ((control.definition.style & kTextLeft) != 0) {
                ImGui::TextUnformatted(control.editBuffer.c_str());
                // With the text on the left, the box sits at the right edge: for a control 100
                // wide and a box of 20 it starts at 80. The box is then the last item, so the
                // remembered rectangle covers the box and not the text.
                ImGui::SetCursorScreenPos(ImVec2(position.x + size.x - ImGui::GetFrameHeight(), position.y));
                clicked = ImGui::Checkbox(WidgetId("##check", control).c_str(), &checked);
            } else {
                clicked = ImGui::Checkbox(label.c_str(), &checked);
            }
            if (clicked) {
                control.checked = checked;
                NotifyCommand(dialog, control, kClicked);
            }
            Remember(control);
            break;
        }
        case ControlKind::kRadio:
            if (ImGui::RadioButton(label.c_str(), control.checked)) {
                // Checks the clicked button and unchecks the others of its group, before the owner
                // is told. Clicking a button that is already checked still sends kClicked.
                for (Control& other : dialog.controls) {
                    if (other.radioGroup == control.radioGroup) {
                        other.checked = &other == &control;
                    }
                }
                NotifyCommand(dialog, control, kClicked);
            }
            Remember(control);
            break;
        case ControlKind::kCombo: {
            // A selection of -1, or one past the last row, shows an empty field.
            const bool selected =
                control.selection >= 0 && control.selection < static_cast<int>(control.rows.size());
            const std::string preview = selected ? ToDisplay(control.rows[control.selection]) : std::string();
            ImGui::SetNextItemWidth(size.x);
            const bool open = ImGui::BeginCombo(WidgetId("##combo", control).c_str(), preview.c_str());
            // Must come before the rows, since they would become the last item and their rectangle
            // would be stored instead.
            Remember(control);
            if (open) {
                DrawSelectableRows(dialog, control);
                ImGui::EndCombo();
            }
            break;
        }
        case ControlKind::kList:
            // EndListBox may be called only when BeginListBox returned true; the same holds for
            // the combo box above.
            if (ImGui::BeginListBox(WidgetId("##list", control).c_str(), size)) {
                DrawSelectableRows(dialog, control);
                ImGui::EndListBox();
            }
            Remember(control);
            break;
        case ControlKind::kTrackbar: {
            int position = control.position;
            ImGui::SetNextItemWidth(size.x);
            // Works on a copy, so a message goes out only when the position really differs. The
            // empty format hides the number, and the clamp flag keeps values typed into the slider
            // within the range.
            if (ImGui::SliderInt(WidgetId("##track", control).c_str(), &position, control.rangeMin,
                                 control.rangeMax, "", ImGuiSliderFlags_AlwaysClamp) &&
                position != control.position) {
                control.position = position;
                // The message carries the low 16 bits of the position: 70000 arrives as 4464. The
                // control itself keeps the full value.
                Notify(dialog.handle, kHScroll, MakeWParam(kThumbTrack, static_cast<uint16_t>(position)),
                       control.definition.id);
            }
            Remember(control);
            break;
        }
    }
    ImGui::EndDisabled();
}

void LoadBackground(Dialog& dialog) {
    // Set before anything can fail, so a missing or unreadable bitmap is tried and reported once
    // and not in each frame.
    dialog.backgroundLoaded = true;
    if (dialog.layout.backgroundBitmap.empty()) {
        return;
    }
    SDL_Surface* loaded = SDL_LoadBMP(dialog.layout.backgroundBitmap.c_str());
    if (loaded == nullptr) {
        WarnFailure(text::kDataFileMissing, dialog.layout.backgroundBitmap.c_str());
        return;
    }
    // On a little-endian machine this format lies in memory as red, green, blue, alpha, the byte
    // order the upload below names.
    SDL_Surface* pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (pixels == nullptr) {
        return;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps, and without them the texture would count as
    // incomplete. Nearest also keeps the bitmap's pixels sharp.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // SDL may pad its rows. OpenGL wants the row length in pixels, so a pitch of 1280 bytes gives
    // 320.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixels->w, pixels->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels->pixels);
    // This setting belongs to the context, so leaving it would make later uploads step through
    // their rows wrongly.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    dialog.backgroundTexture = texture;
    dialog.backgroundWidth = pixels->w;
    dialog.backgroundHeight = pixels->h;
    SDL_FreeSurface(pixels);
}

// Draws the background bitmap at its own size and the painted texts over it. It runs before the
// controls so that they lie on top. Painted positions are pixels, not dialog units. The bitmap is
// loaded at the first drawing, when the OpenGL context is available.
void DrawPainting(Dialog& dialog, const ImVec2& origin) {
    if (!dialog.backgroundLoaded) {
        LoadBackground(dialog);
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    if (dialog.backgroundTexture != 0) {
        // ImGui's texture handle is pointer-sized, so the texture name is widened before the cast.
        draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(dialog.backgroundTexture)), origin,
                       ImVec2(origin.x + dialog.backgroundWidth, origin.y + dialog.backgroundHeight));
    }
    for (const PaintedText& painted : dialog.layout.paintedTexts) {
        const std::string shown = ToDisplay(painted.text);
        const ImVec2 at(origin.x + painted.x, origin.y + painted.y);
        auto toImGui = [](uint32_t argb) {
            // Splits 0xAARRGGBB into channels: 0xFF204060 gives red 0x20, green 0x40, blue 0x60
            // and full opacity.
            return IM_COL32((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
        };
        // An alpha of 0 means the text has no background of its own.
        if ((painted.background >> 24) != 0) {
            const ImVec2 extent = ImGui::CalcTextSize(shown.c_str());
            draw->AddRectFilled(at, ImVec2(at.x + extent.x, at.y + extent.y), toImGui(painted.background));
        }
        draw->AddText(at, toImGui(painted.colour), shown.c_str());
    }
}

// Paints the icon from simple shapes in a square of 32 pixels whose top left corner is at; the
// circles have a radius of 15 around its centre. An unknown icon draws nothing.
void DrawBoxIcon(uint32_t icon, const ImVec2& at) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 centre(at.x + kBoxIconSize / 2, at.y + kBoxIconSize / 2);
    const float radius = kBoxIconSize / 2 - 1;
    const ImU32 white = IM_COL32(255, 255, 255, 255);
    // Centres a sign drawn at 1.5 times the font size. The extent is measured at normal size, so
    // half of the enlarged sign is 0.75 of it.
    auto mark = [&](const char* text, ImU32 colour) {
        const ImVec2 extent = ImGui::CalcTextSize(text);
        draw->AddText(ImGui::GetFont(), ImGui::GetFontSize() * 1.5f,
                      ImVec2(centre.x - extent.x * 0.75f, centre.y - extent.y * 0.75f), colour, text);
    };
    switch (icon) {
        case kIconError:
            draw->AddCircleFilled(centre, radius, IM_COL32(200, 30, 30, 255));
            draw->AddLine(ImVec2(centre.x - 7, centre.y - 7), ImVec2(centre.x + 7, centre.y + 7), white, 3);
            draw->AddLine(ImVec2(centre.x + 7, centre.y - 7), ImVec2(centre.x - 7, centre.y + 7), white, 3);
            break;
        case kIconQuestion:
            draw->AddCircleFilled(centre, radius, IM_COL32(30, 90, 200, 255));
            mark("?", white);
            break;
        case kIconWarning:
            draw->AddTriangleFilled(ImVec2(centre.x, at.y + 1), ImVec2(at.x + 1, at.y + kBoxIconSize - 1),
                                    ImVec2(at.x + kBoxIconSize - 1, at.y + kBoxIconSize - 1),
                                    IM_COL32(240, 200, 20, 255));
            mark("!", IM_COL32(0, 0, 0, 255));
            break;
        case kIconInformation:
            draw->AddCircleFilled(centre, radius, IM_COL32(30, 90, 200, 255));
            mark("i", white);
            break;
        default:
            break;
    }
}

// Works out a box's client area from its text, icon and buttons. The box must contain the text
// control, which is used without a check. For a text of 200 by 16 with an icon and one button, the
// width is 200 + 32 + 12 + 24 = 268 and the height 32 + 36 + 23 = 91.
ImVec2 BoxClientSize(Dialog& box) {
    Control* text = box.Find(kBoxTextId);
    RefreshShownText(*text);
    const ImVec2 extent = ImGui::CalcTextSize(text->editBuffer.c_str());
    const bool icon = (box.boxStyle & kIconMask) != 0;
    const int buttons = static_cast<int>(box.controls.size()) - 1;
    const float textWidth = extent.x + (icon ? kBoxIconSize + kBoxMargin : 0.0f);
    // Two buttons with a gap of 8 between them need 158 pixels.
    const float buttonsWidth = buttons * kBoxButtonWidth + (buttons - 1) * 8.0f;
    const float width = std::max(textWidth, buttonsWidth) + 2 * kBoxMargin;
    // Three margins: above the text, between text and buttons, and below the buttons.
    const float height = std::max(extent.y, icon ? kBoxIconSize : 0.0f) + 3 * kBoxMargin + kBoxButtonHeight;
    return ImVec2(std::max(width, 120.0f), height);
}

// Needs BoxClientSize to have run in the same frame, because that refreshes the text shown here
// and supplies the client size. Icon and text are painted at the top, the buttons in a centred row
// at the bottom.
void DrawBoxContents(Dialog& box, const ImVec2& origin, const ImVec2& client) {
    const uint32_t icon = box.boxStyle & kIconMask;
    float textX = origin.x + kBoxMargin;
    if (icon != 0) {
        DrawBoxIcon(icon, ImVec2(origin.x + kBoxMargin, origin.y + kBoxMargin));
        textX += kBoxIconSize + kBoxMargin;
    }
    Control* text = box.Find(kBoxTextId);
    ImGui::GetWindowDrawList()->AddText(ImVec2(textX, origin.y + kBoxMargin),
                                        ImGui::GetColorU32(ImGuiCol_Text), text->editBuffer.c_str());
    const int buttons = static_cast<int>(box.controls.size()) - 1;
    const float rowWidth = buttons * kBoxButtonWidth + (buttons - 1) * 8.0f;
    // With a client width of 268 and one button, the row starts 96.5 pixels from the left.
    float x = origin.x + (client.x - rowWidth) / 2;
    const float y = origin.y + client.y - kBoxMargin - kBoxButtonHeight;
    for (Control& button : box.controls) {
        if (button.definition.kind != ControlKind::kButton) {
            continue;
        }
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        const std::string label =
            std::string(BoxButtonLabel(button.definition.id)) + WidgetId("###box", button);
        if (ImGui::Button(label.c_str(), ImVec2(kBoxButtonWidth, kBoxButtonHeight))) {
            // The click is queued and the box stays open for now; nothing in the drawing closes
            // it.
            NotifyCommand(box, button, kClicked);
        }
        Remember(button);
        x += kBoxButtonWidth + 8.0f;
    }
}

// Draws one dialog as an ImGui window. A blocked dialog, one behind an open message box, is still
// shown but its controls are disabled and its close button is ignored.
void DrawDialog(Dialog& dialog, bool blocked) {
    CDialogHost::State& state = HostState();
    const ImGuiIO& io = ImGui::GetIO();
    ImVec2 client(static_cast<float>(DialogUnitsToPixelsX(dialog.layout.width)),
                  static_cast<float>(DialogUnitsToPixelsY(dialog.layout.height)));
    if (dialog.messageBox) {
        client = BoxClientSize(dialog);
    }
    const float titleHeight = ImGui::GetFrameHeight();
    ImVec2 position(DialogUnitsToPixelsX(dialog.layout.x), DialogUnitsToPixelsY(dialog.layout.y));
    if (dialog.layout.centred || dialog.messageBox) {
        // The title bar counts towards the height. In a picture of 640 by 480, a client area of
        // 268 by 91 with a title of 20 goes to 186, 184.5. A dialog larger than the picture starts
        // at 0.
        position = ImVec2(std::max(0.0f, (io.DisplaySize.x - client.x) / 2),
                          std::max(0.0f, (io.DisplaySize.y - client.y - titleHeight) / 2));
    }
    // The position is set when the window appears, so the user can drag it afterwards; the size is
    // imposed in each frame and follows a changed box text.
    ImGui::SetNextWindowPos(position, ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(client.x, client.y + titleHeight), ImGuiCond_Always);
    if (dialog.messageBox) {
        // Repeated in each frame, so a click on another dialog cannot leave the box behind it.
        ImGui::SetNextWindowFocus();
    }
    // The id depends on the handle alone, so a new caption keeps the window's place and two
    // dialogs with the same caption stay separate.
    const std::string title = ToDisplay(dialog.caption) + "###dialog" + std::to_string(dialog.handle);
    bool open = true;
    // Without padding the content starts exactly at the client corner, which the control positions
    // assume. The style is restored right after Begin so that child windows such as the log keep
    // their normal padding.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin(title.c_str(), &open,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar();
    // ImGui clears the flag when the close button is clicked. The dialog is merely told so and
    // stays until something destroys it. The title bar lies outside the disabled section below,
    // hence the separate test for blocked.
    if (!open && !blocked) {
        Notify(dialog.handle, kClose, 0, 0);
    }
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    dialog.drawn = {origin.x, origin.y, origin.x + client.x, origin.y + client.y};
    ImGui::BeginDisabled(blocked);
    if (dialog.messageBox) {
        DrawBoxContents(dialog, origin, client);
    } else {
        DrawPainting(dialog, origin);
        for (Control& control : dialog.controls) {
            if (control.visible) {
                DrawControl(dialog, control, origin);
            }
        }
    }
    ImGui::EndDisabled();
    // ImGui requires End for each Begin, whatever Begin returned.
    ImGui::End();
    (void)state;
}

// The dialogs are part of the game's picture, which is scaled into the window as a whole.
void ShowInPicture() {
    int width = 0;
    int height = 0;
    CApplication::GetScreenSize(&width, &height);
    ImGuiIO& io = ImGui::GetIO();
    // Replaces the window size the SDL back end has just set, so it must run after that back end's
    // new frame and before ImGui's own. Layout and mouse positions are then in picture pixels.
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
}

// ImGui's caret shows for the first 0.8 s of every 1.2 s of its timer, and while the timer is still
// below zero after typing.
constexpr float kCaretCycleSeconds = 1.2f;
constexpr float kCaretShownSeconds = 0.8f;

// Seconds until the caret of the active edit next shows or hides; none without one.
std::optional<float> CaretChangeIn() {
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    // ImGui keeps the state of the last edit after it loses the focus, so its id must also match
    // the active widget.
    if (context.InputTextState.ID == 0 || context.InputTextState.ID != context.ActiveId ||
        !context.IO.ConfigInputTextCursorBlink) {
        return std::nullopt;
    }
    const float timer = context.InputTextState.CursorAnim;
    if (timer <= 0.0f) {
        // A timer of -0.3 leaves 1.1 s until the caret hides.
        return kCaretShownSeconds - timer;
    }
    const float phase = std::fmod(timer, kCaretCycleSeconds);
    // At 1.5 s the phase is 0.3 and the caret hides in 0.5 s; at 2.1 s the phase is 0.9 and it
    // shows again in 0.3 s.
    return phase <= kCaretShownSeconds ? kCaretShownSeconds - phase : kCaretCycleSeconds - phase;
}

// What the dialogs need drawn next without any input: the caret's next blink, and every frame while a
// mouse button is held (widgets repeat and drag then).
void ScheduleRedraw() {
    const ImGuiIO& io = ImGui::GetIO();
    // This also gives a quick click its second frame, the one in which the widget sees the button
    // released.
    if (std::any_of(std::begin(io.MouseDown), std::begin(io.MouseDown) + 3, [](bool down) { return down; })) {
        CApplication::RequestRedraw();
    }
    if (const std::optional<float> seconds = CaretChangeIn()) {
        // The conversion cuts off fractions, so 1 ms is added to draw after the change and not
        // just before it: 0.5 s becomes 501 ms.
        constexpr float kMillisecondsPerSecond = 1000.0f;
        skarn::engine::Redraws().RequestAt(skarn::engine::GetFrameClock().Now() +
                                           static_cast<uint32_t>(*seconds * kMillisecondsPerSecond) + 1);
    }
}

// Hands the tracked mouse to ImGui. It must run after the SDL back end's new frame, which writes
// its own reading into the same fields.
void ApplyMouse() {
    MouseState& mouse = TheRenderer().mouse;
    ImGuiIO& io = ImGui::GetIO();
    if (mouse.known) {
        io.MousePos = ImVec2(mouse.x, mouse.y);
    }
    for (int button = 0; button < 3; ++button) {
        // A press and release since the last frame shows as down now and as up in the next frame,
        // because the remembered press is used up here.
        io.MouseDown[button] = mouse.pressed[button] || mouse.held[button];
        mouse.pressed[button] = false;
    }
}

void TrackMouse(const SDL_Event& event) {
    MouseState& mouse = TheRenderer().mouse;
    auto buttonIndex = [](uint8_t button) {
        // ImGui's numbering: left 0, right 1, middle 2. Other buttons give -1 and just update the
        // position.
        return button == SDL_BUTTON_LEFT     ? 0
               : button == SDL_BUTTON_RIGHT  ? 1
               : button == SDL_BUTTON_MIDDLE ? 2
                                             : -1;
    };
    switch (event.type) {
        case SDL_MOUSEMOTION:
            mouse.x = static_cast<float>(event.motion.x);
            mouse.y = static_cast<float>(event.motion.y);
            mouse.known = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            mouse.x = static_cast<float>(event.button.x);
            mouse.y = static_cast<float>(event.button.y);
            mouse.known = true;
            const int index = buttonIndex(event.button.button);
            if (index >= 0) {
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                mouse.held[index] = down;
                // A release leaves this set; ApplyMouse clears it once a frame has used it.
                mouse.pressed[index] = mouse.pressed[index] || down;
            }
            break;
        }
        default:
            break;
    }
}

// The focused edit and its filter, or null.
Control* FocusedFiltered() {
    // The focus comes from the last frame drawn. A disabled control counts as having no filter.
    CDialogHost::State& state = HostState();
    Control* control = state.Find(state.focusedDialog, state.focusedControl);
    return control != nullptr && control->filter != nullptr && control->enabled ? control : nullptr;
}

// Offers one key or character to the focused edit's filter. kPassOn means the widget should still
// get it and is also the result when there is no filter; any other result swallows it.
intptr_t Filter(uint32_t message, uintptr_t character, bool shift) {
    CDialogHost::State& state = HostState();
    Control* control = FocusedFiltered();
    if (control == nullptr) {
        return kPassOn;
    }
    // Read before the call, since a filter can call the host and change the focus or the dialog
    // itself. The control is not used after the call.
    const Handle dialog = state.focusedDialog;
    const int id = control->definition.id;
    // Holds the Shift state of the input being filtered, which can differ from the keyboard's
    // state by the time the event is handled.
    state.shiftHeld = shift;
    state.filtering = true;
    const intptr_t result = control->filter(dialog, message, character, id);
    state.filtering = false;
    return result;
}

// True when the filter swallowed the key; Enter also produces its character, as a key message
// translated into a character would.
bool FilterKey(const SDL_KeyboardEvent& key) {
    const int virtualKey = skarn::engine::ToVirtualKey(key.keysym);
    // Keys without a virtual key code go on to the widgets unfiltered.
    if (virtualKey == 0 || FocusedFiltered() == nullptr) {
        return false;
    }
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    if (Filter(kKeyDown, static_cast<uintptr_t>(virtualKey), shift) != kPassOn) {
        return true;
    }
    // SDL sends no text event for Enter, so the character is made here. The key is swallowed if
    // either the key message or the character message was.
    return virtualKey == kVkReturn && Filter(kChar, '\r', shift) != kPassOn;
}

// Gives the length of a UTF-8 character from its first byte. A stray continuation byte counts as
// 1, so a loop over text always moves forward.
size_t Utf8SequenceLength(uint8_t first) {
    if (first >= 0xF0) {
        return 4;
    }
    if (first >= 0xE0) {
        return 3;
    }
    return first >= 0xC0 ? 2 : 1;
}

// Hands each typed character to the filter; returns the characters it let through.
std::string FilterText(const char* utf8) {
    const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
    const std::string_view text(utf8);
    std::string kept;
    size_t position = 0;
    while (position < text.size()) {
        const size_t start = position;
        // The limit keeps a sequence cut short at the end of the text from running past it.
        position = std::min(text.size(), position + Utf8SequenceLength(static_cast<uint8_t>(text[position])));
        const std::string character(text.substr(start, position - start));
        const auto cp932 = skarn::text::Utf8ToCp932(character);
        // Characters without a CP932 form are dropped without asking the filter.
        if (!cp932 || cp932->empty()) {
            continue;
        }
        // A two-byte character is passed as one number with the lead byte on top: 0x82 followed by
        // 0xA0 becomes 0x82A0.
        uintptr_t code = static_cast<uint8_t>((*cp932)[0]);
        if (cp932->size() > 1) {
            code = code * 256 + static_cast<uint8_t>((*cp932)[1]);
        }
        if (Filter(kChar, code, shift) == kPassOn) {
            kept += character;
        }
    }
    return kept;
}

// Typed text reaches the widgets as CP932 will hold it, so the box shows what is sent.
bool PassTypedText(const char* utf8) {
    // Noted before the filter runs, because the filter may move the focus or remove itself.
    const bool filtered = FocusedFiltered() != nullptr;
    std::string text = skarn::text::TransliteratedUtf8(utf8);
    if (filtered) {
        text = FilterText(text.c_str());
    }
    ImGuiIO& io = ImGui::GetIO();
    if (!text.empty()) {
        io.AddInputCharactersUTF8(text.c_str());
    }
    // With a filter the text counts as taken even if nothing was let through, so the caller does
    // not also treat it as a game key.
    return filtered || io.WantCaptureKeyboard || io.WantTextInput;
}

// The focused edit's caret, in the picture's pixels.
void PlaceCandidateWindowAtCaret(int x, int y) {
    CTextInput::PlaceCandidateWindow(x, y, static_cast<int>(kDialogFontPixels));
}

// Pasted text, transliterated like typed text; kept until the next paste as the widget expects.
const char* TransliteratedClipboardText(void*) {
    static std::string pasted;
    char* utf8 = SDL_GetClipboardText();
    pasted = skarn::text::TransliteratedUtf8(utf8 != nullptr ? utf8 : "");
    // The clipboard string belongs to the caller and must be released with SDL's own function,
    // after the copy was made.
    SDL_free(utf8);
    return pasted.c_str();
}

}  // namespace

// The modifier state at the moment of the call, not that of a particular key event.
bool CurrentShiftState() {
    return (SDL_GetModState() & KMOD_SHIFT) != 0;
}

// Prepares drawing for the window and its OpenGL context. The calling thread is recorded as the
// main thread, so this must be called on it. A repeated call just replaces the thread and the
// frame pump and keeps the existing ImGui context.
void AttachRenderer(SDL_Window* window, void* glContext, std::function<bool()> framePump) {
    Renderer& renderer = TheRenderer();
    CDialogHost::State& state = HostState();
    state.mainThread = std::this_thread::get_id();
    state.framePump = std::move(framePump);
    if (renderer.attached) {
        return;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names stop ImGui from writing its settings and log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ApplyClassicTheme();
    LoadDialogFont();
    ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    // Set after the SDL back end starts, because that installs its own clipboard functions.
    io.GetClipboardTextFn = TransliteratedClipboardText;
    io.ImeSetInputScreenPosFn = PlaceCandidateWindowAtCaret;
    ImGui_ImplOpenGL3_Init("#version 330");
    renderer.attached = true;
}

// Undoes AttachRenderer while the OpenGL context still exists. The dialogs themselves survive as
// data and can be drawn again after another attach. The frame pump is dropped even when nothing
// was attached.
void DetachRenderer() {
    Renderer& renderer = TheRenderer();
    CDialogHost::State& state = HostState();
    state.framePump = nullptr;
    if (!renderer.attached) {
        return;
    }
    for (auto& [handle, dialog] : state.dialogs) {
        if (dialog.backgroundTexture != 0) {
            state.texturesToFree.push_back(dialog.backgroundTexture);
        }
        dialog.backgroundTexture = 0;
        // Lets the next drawing load the bitmap again.
        dialog.backgroundLoaded = false;
    }
    if (!state.texturesToFree.empty()) {
        glDeleteTextures(static_cast<GLsizei>(state.texturesToFree.size()), state.texturesToFree.data());
        state.texturesToFree.clear();
    }
    // The back ends keep their data in the ImGui context, so they are shut down before it is
    // destroyed.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    renderer = Renderer{};
}

// Offers an event to the dialogs and returns true when the game should not act on it. The filter
// comes first, as a swallowed key must not reach the widget. Without an attached renderer no event
// is taken.
bool HandleEvent(const SDL_Event& event) {
    if (!TheRenderer().attached) {
        return false;
    }
    if (event.type == SDL_KEYDOWN && FilterKey(event.key)) {
        return true;
    }
    // Escape would make the widget throw the edit away; a classic edit ignores it.
    const bool editFocused =
        HostState().Find(HostState().focusedDialog, HostState().focusedControl) != nullptr;
    if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.sym == SDLK_ESCAPE &&
        editFocused) {
        return true;
    }
    // Text takes its own route through transliteration and the filter; giving it to the back end
    // as well would enter it twice.
    if (event.type == SDL_TEXTINPUT) {
        return PassTypedText(event.text.text);
    }
    ImGui_ImplSDL2_ProcessEvent(&event);
    TrackMouse(event);
    // These flags were worked out at the start of the last frame, so they describe the dialogs as
    // last drawn.
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
            return io.WantCaptureKeyboard || io.WantTextInput;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        default:
            return false;
    }
}

// Draws one frame of dialogs over what is already in the current framebuffer. The back ends start
// first, then the picture size and the tracked mouse override their values, and then ImGui reads
// them in NewFrame.
void DrawDialogs() {
    if (!TheRenderer().attached) {
        return;
    }
    CDialogHost::State& state = HostState();
    // Textures are deleted here because the OpenGL context is current while drawing.
    if (!state.texturesToFree.empty()) {
        glDeleteTextures(static_cast<GLsizei>(state.texturesToFree.size()), state.texturesToFree.data());
        state.texturesToFree.clear();
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ShowInPicture();
    ApplyMouse();
    ImGui::NewFrame();
    bool boxOpen = false;
    for (auto& [handle, dialog] : state.dialogs) {
        // Must be known before the first dialog is drawn, since a visible box blocks the ordinary
        // dialogs, which come earlier.
        boxOpen = boxOpen || (dialog.messageBox && dialog.visible);
    }
    // Starts each frame without a focus; DrawEdit sets it again if an edit is active. Without
    // this, keys would go on reaching the filter of an edit that has lost the focus.
    state.focusedDialog = kNoDialog;
    state.focusedControl = 0;
    // Ordinary dialogs are drawn in the first pass and message boxes in the second. When several
    // boxes are open, none of them is blocked.
    for (bool boxes : {false, true}) {
        for (auto& [handle, dialog] : state.dialogs) {
            if (dialog.visible && dialog.messageBox == boxes) {
                DrawDialog(dialog, boxOpen && !boxes);
            }
        }
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    ScheduleRedraw();
}

// Fills in left, top, right and bottom in picture pixels as last drawn. Returns false, leaving the
// array untouched, for an unknown control or one with an empty rectangle, such as one not drawn
// yet.
bool ControlRectangle(unsigned dialog, int id, float rectangle[4]) {
    Control* control = HostState().Find(dialog, id);
    if (control == nullptr || control->drawn.right <= control->drawn.left) {
        return false;
    }
    rectangle[0] = control->drawn.left;
    rectangle[1] = control->drawn.top;
    rectangle[2] = control->drawn.right;
    rectangle[3] = control->drawn.bottom;
    return true;
}

// Returns the last message box in the order of the host's collection, visible or not, or kNoDialog
// when there is none.
unsigned TopMessageBox() {
    Handle top = kNoDialog;
    for (const auto& [handle, dialog] : HostState().dialogs) {
        if (dialog.messageBox) {
            top = handle;
        }
    }
    return top;
}

}  // namespace dialog

}  // namespace skarn::engine
