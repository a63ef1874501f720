/*
 * Copies a finished frame into a framebuffer of its own, lets an overlay draw on the copy, and
 * then scales it into the window between black bars. Compose must have succeeded before
 * ShowScaled, which takes the picture and its size from there. The framebuffer is kept until the
 * size changes or Release is called, and releasing it needs the GL context current.
 */
#include "engine/graphics/scaled_presenter.h"

#include <atomic>

#include "engine/graphics/letterbox.h"

namespace skarn::engine {
namespace {

std::atomic<PictureSmoothing> smoothingSetting{PictureSmoothing::kAutomatic};

// The blit honours the scissor test and the colour mask; neither may cut the picture.
class BlitState {
public:
    BlitState() {
        scissor_ = glIsEnabled(GL_SCISSOR_TEST);
        glGetBooleanv(GL_COLOR_WRITEMASK, mask_);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    ~BlitState() {
        // The constructor left the test off, so only a test that was on needs restoring.
        if (scissor_) {
            glEnable(GL_SCISSOR_TEST);
        }
        glColorMask(mask_[0], mask_[1], mask_[2], mask_[3]);
    }
    BlitState(const BlitState&) = delete;
    BlitState& operator=(const BlitState&) = delete;

private:
    GLboolean scissor_ = GL_FALSE;
    GLboolean mask_[4] = {};
};

}  // namespace

void SetPictureSmoothing(PictureSmoothing smoothing) {
    smoothingSetting.store(smoothing);
}

PictureSmoothing GetPictureSmoothing() {
    return smoothingSetting.load();
}

ScaledPresenter::~ScaledPresenter() {
    Release();
}

void ScaledPresenter::Release() {
    // Both buffers are created together, so one handle tells for both; zeroing them makes a
    // repeated Release do nothing.
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &colourBuffer_);
    }
    framebuffer_ = colourBuffer_ = 0;
    width_ = height_ = 0;
}

bool ScaledPresenter::Prepare(int width, int height) {
    if (framebuffer_ != 0 && width == width_ && height == height_) {
        return true;
    }
    Release();
    glGenRenderbuffers(1, &colourBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Leaves the handles and the size at zero, so the next Prepare starts afresh.
        Release();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

bool ScaledPresenter::Compose(GLuint backBuffer, int width, int height,
                              const std::function<void()>& overlay) {
    if (!Prepare(width, height)) {
        return false;
    }
    {
        // The block ends before the overlay runs, so the overlay draws with the caller's scissor
        // test and colour mask.
        const BlitState state;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width, height);
    if (overlay) {
        overlay();
    }
    // Leaves the composed picture bound for reading, whatever the overlay had bound.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    return true;
}

void ScaledPresenter::ShowScaled(int windowWidth, int windowHeight) {
    const PictureBox box = FitPicture(width_, height_, windowWidth, windowHeight);
    const PictureSmoothing smoothing = GetPictureSmoothing();
    // In automatic mode a 640x480 picture is shown with nearest filtering at 1280x960 and with
    // linear filtering at 1000x750.
    const bool linear = smoothing == PictureSmoothing::kLinear ||
                        (smoothing == PictureSmoothing::kAutomatic && !IsWholeScale(box, width_, height_));
    // Covers the clear too, which also obeys scissor and mask and has to reach the bars.
    const BlitState state;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // OpenGL counts rows from the bottom.
    const int bottom = windowHeight - box.top - box.height;
    // In a window 501 high, a picture shown 480 high has top 10 and so starts at row 11 from the
    // bottom.
    glBlitFramebuffer(0, 0, width_, height_, box.left, bottom, box.left + box.width, bottom + box.height,
                      GL_COLOR_BUFFER_BIT, linear ? GL_LINEAR : GL_NEAREST);
}

}  // namespace skarn::engine
