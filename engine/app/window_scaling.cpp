/*
 * Sizes the window for a fixed-size picture and converts coordinates between the two.
 * PictureBoxInWindow finds where the picture lies at the window's current size, and both the
 * rectangle and the mouse mapping start from it, so drawing positions and clicks agree after a
 * resize or a switch to full screen. The box is worked out anew on each call and not stored.
 */
#include "engine/app/window_scaling.h"

#include <algorithm>

namespace skarn::engine {

// Counts down from the requested scale until both sides fit. A 640x480 picture with scale 3
// requested in 1920x1040 fails at 1440 high and settles on 2. Scale 1 is returned even if the
// picture is larger than the area.
int FittingWindowScale(int requested, int pictureWidth, int pictureHeight, int usableWidth,
                       int usableHeight) {
    int scale = std::max(requested, 1);
    while (scale > 1 && (pictureWidth * scale > usableWidth || pictureHeight * scale > usableHeight)) {
        --scale;
    }
    return scale;
}

bool UsableDisplayArea(int& width, int& height) {
    SDL_Rect area{};
    // On failure width and height keep the caller's values.
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) {
        return false;
    }
    width = area.w;
    height = area.h;
    return true;
}

bool IsFullscreenToggle(const SDL_Event& event) {
    // Repeats are refused, or holding the keys would flip the mode over and over.
    return event.type == SDL_KEYDOWN && event.key.repeat == 0 &&
           (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
           (event.key.keysym.mod & KMOD_ALT) != 0;
}

void ToggleFullscreen(SDL_Window* window) {
    if (window == nullptr) {
        return;
    }
    // The desktop full-screen flag contains this bit, so the test catches both kinds of full
    // screen.
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

PictureBox PictureBoxInWindow(SDL_Window* window, int pictureWidth, int pictureHeight) {
    // Without a window the picture is fitted into its own size.
    int width = pictureWidth;
    int height = pictureHeight;
    if (window != nullptr) {
        SDL_GetWindowSize(window, &width, &height);
    }
    return FitPicture(pictureWidth, pictureHeight, width, height);
}

SDL_Rect PictureRectInWindow(SDL_Window* window, int pictureWidth, int pictureHeight, const SDL_Rect& rect) {
    const PictureBox box = PictureBoxInWindow(window, pictureWidth, pictureHeight);
    const PicturePoint topLeft = PictureToWindow(box, pictureWidth, pictureHeight, rect.x, rect.y);
    // Both corners are mapped and then subtracted, so adjoining rectangles keep a common edge
    // after rounding. The minimum of 1 keeps a thin rectangle from vanishing in a small window.
    const PicturePoint bottomRight =
        PictureToWindow(box, pictureWidth, pictureHeight, rect.x + rect.w, rect.y + rect.h);
    return {topLeft.x, topLeft.y, std::max(bottomRight.x - topLeft.x, 1),
            std::max(bottomRight.y - topLeft.y, 1)};
}

bool MapMouseEventToPicture(SDL_Event& event, SDL_Window* window, int pictureWidth, int pictureHeight) {
    Sint32* x = nullptr;
    Sint32* y = nullptr;
    bool press = false;
    switch (event.type) {
        case SDL_MOUSEMOTION:
            x = &event.motion.x;
            y = &event.motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            x = &event.button.x;
            y = &event.button.y;
            press = event.type == SDL_MOUSEBUTTONDOWN;
            break;
        default:
            // Other events, the wheel among them, pass through unchanged.
            return true;
    }
    const PictureBox box = PictureBoxInWindow(window, pictureWidth, pictureHeight);
    // At the picture's own size and place the two coordinate systems are the same, so the position
    // stays as it is.
    if (box.left == 0 && box.top == 0 && box.width == pictureWidth && box.height == pictureHeight) {
        return true;
    }
    const auto point = WindowToPicture(box, pictureWidth, pictureHeight, *x, *y, !press);
    if (!point) {
        return false;
    }
    *x = point->x;
    *y = point->y;
    return true;
}

}  // namespace skarn::engine
