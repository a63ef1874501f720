#pragma once

// Engine-internal: bring-up, shutdown and event intake of the text input.

#include <SDL.h>

namespace skarn::engine::input {

// Starts SDL text input for the window; the window is the input context from now on.
void StartTextInput(SDL_Window* window);
// Stops text input, forgets the context, the attached buffer and the composition.
void StopTextInput();

// Text, editing (composition) and the editing keys; other events are ignored.
void HandleTextEvent(const SDL_Event& event);

// Where the candidate window was last placed, in window coordinates; empty (all 0) before.
SDL_Rect PlacedCandidateWindow();

}  // namespace skarn::engine::input
