#pragma once

// Engine-internal access to the window, the raw events of the pump and the moment before a frame is
// shown. The game never includes this header.

#include <SDL.h>

#include <cstdint>
#include <functional>

#include "engine/app/frame_pacer.h"

namespace skarn::engine {

// Handles are small positive numbers; 0 is never a handle.
using CallbackHandle = int;

// Sees every raw event of the pump before it is translated; returns true to keep it from the game's
// window messages.
using EventObserver = std::function<bool(const SDL_Event& event)>;
CallbackHandle AddEventObserver(EventObserver observer);
void RemoveEventObserver(CallbackHandle handle);

// The engine's own handling of a window message, before the game's hooks; returns true when the
// message ends there (the hooks do not see it).
using MessageHandler = std::function<bool(uintptr_t wParam, intptr_t lParam)>;
CallbackHandle AddMessageHandler(uint32_t message, MessageHandler handler);
void RemoveMessageHandler(CallbackHandle handle);

// Called once per pump after the waiting events are handled (queues drained on the main thread).
CallbackHandle AddPumpCallback(std::function<void()> callback);
void RemovePumpCallback(CallbackHandle handle);

// Draws over the finished frame into the window just before it is shown; what it draws is not part of
// the back buffer the game draws on.
CallbackHandle AddOverlay(std::function<void()> draw);
void RemoveOverlay(CallbackHandle handle);
// Runs the overlays, in the order they were added (the frame calls it).
void DrawOverlays();

// Any thread: queues a window message for the main thread's pump.
bool PostWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Handles the waiting events without pacing (nested loops of modal boxes); false once quitting.
bool PumpMessages();

// What ShowMessage shows through; the default is SDL's message box, or standard error without one.
using MessageBoxHandler = std::function<int(unsigned style, const char* caption, const char* text)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

// Null until the window exists.
SDL_Window* GetSdlWindow();
SDL_GLContext GetGlContext();

// The clock the frame pacing runs on; null restores the system clock.
void SetFrameClock(FrameClock* clock);
FrameClock& GetFrameClock();

}  // namespace skarn::engine
