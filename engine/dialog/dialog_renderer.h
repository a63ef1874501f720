#pragma once

// Draws the host's dialogs with Dear ImGui in the window's OpenGL context and feeds them the
// window's input events. Engine-internal.

#include <functional>

struct SDL_Window;
union SDL_Event;

namespace skarn::engine {

namespace dialog {

// Binds Dear ImGui with its SDL2 and OpenGL3 back ends to the window and context, with the light
// classic theme and the dialog font. framePump runs one frame of the main loop (pump and draw) for
// message boxes on the main thread and returns false when the program is closing.
void AttachRenderer(SDL_Window* window, void* glContext, std::function<bool()> framePump);
void DetachRenderer();

// One input event: the focused control's filter first, then the widgets. True when the dialogs took
// it (swallowed by a filter, or aimed at a dialog), so the game does not see it.
bool HandleEvent(const SDL_Event& event);

// Builds and draws every visible dialog into the current frame buffer.
void DrawDialogs();

// Where a control was drawn last, in window pixels; false when it was not drawn. For tests that
// click and type into dialogs.
bool ControlRectangle(unsigned dialog, int id, float rectangle[4]);
// The newest message box that is open, or 0.
unsigned TopMessageBox();

}  // namespace dialog

}  // namespace skarn::engine
