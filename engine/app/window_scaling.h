#pragma once

// The window around the game's fixed-size picture: its opening size, desktop full screen, and mouse
// positions mapped from the window into the picture.

#include <SDL.h>

#include "engine/graphics/letterbox.h"

namespace skarn::engine {

// The largest whole scale from 1 up to requested at which the picture fits the usable area.
int FittingWindowScale(int requested, int pictureWidth, int pictureHeight, int usableWidth, int usableHeight);
// The usable area (without panels and task bars) of the first display; false when SDL cannot tell.
bool UsableDisplayArea(int& width, int& height);

// Alt+Enter, which switches between the window and desktop full screen.
bool IsFullscreenToggle(const SDL_Event& event);
void ToggleFullscreen(SDL_Window* window);

// Where the picture is in the window, in the window's own coordinates (those of mouse events).
PictureBox PictureBoxInWindow(SDL_Window* window, int pictureWidth, int pictureHeight);

// A rectangle of the picture (x, y, width, height) in the window's coordinates.
SDL_Rect PictureRectInWindow(SDL_Window* window, int pictureWidth, int pictureHeight, const SDL_Rect& rect);

// Rewrites a mouse event's position into picture pixels. A press on a bar goes nowhere (false: drop
// it); motion and releases over a bar are held to the picture's edge.
bool MapMouseEventToPicture(SDL_Event& event, SDL_Window* window, int pictureWidth, int pictureHeight);

}  // namespace skarn::engine
