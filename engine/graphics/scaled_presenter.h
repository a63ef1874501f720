#pragma once

// Shows the game's picture in a window of another size: the back buffer and the overlays are put
// together in a picture of the back buffer's size, which is then scaled into the window with bars.

#include <epoxy/gl.h>

#include <functional>

namespace skarn::engine {

// [Config] Smooth: the filter of the scaling; automatic is nearest at whole scales, else linear.
enum class PictureSmoothing { kAutomatic, kNearest, kLinear };
void SetPictureSmoothing(PictureSmoothing smoothing);
PictureSmoothing GetPictureSmoothing();

class ScaledPresenter {
public:
    ScaledPresenter() = default;
    ~ScaledPresenter();
    ScaledPresenter(const ScaledPresenter&) = delete;
    ScaledPresenter& operator=(const ScaledPresenter&) = delete;

    // Copies backBuffer (width × height) into the picture and runs the overlay on it; the picture is
    // left bound for reading. False when the picture cannot be made.
    bool Compose(GLuint backBuffer, int width, int height, const std::function<void()>& overlay);
    // Clears the window's default framebuffer to black and draws the picture scaled into it.
    void ShowScaled(int windowWidth, int windowHeight);
    void Release();

private:
    bool Prepare(int width, int height);

    GLuint framebuffer_ = 0;
    GLuint colourBuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace skarn::engine
