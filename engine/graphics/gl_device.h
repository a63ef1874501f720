#pragma once

// The OpenGL objects behind the graphics calls: shader programs fitted to the texture stages and alpha
// test in use, for pre-transformed pixel positions, and an off-screen back buffer that keeps its pixels
// between frames as the game expects.

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/graphics/scaled_presenter.h"
#include "engine/graphics/stage_program.h"

namespace skarn::engine {

// Pre-transformed vertex: x, y, z, reciprocal w (floats), ARGB colour, then (u, v) per texture stage.
constexpr int kVertexPositionBytes = 16;
constexpr int VertexBytes(int stages) {
    return 20 + 8 * stages;
}

// A linked program with its uniforms' locations and the values they were last given.
struct StageProgram {
    GLuint program = 0;
    GLint viewportLocation = -1;
    GLint textureFactorLocation = -1;
    GLint alphaReferenceLocation = -1;
    float viewport[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    uint32_t textureFactor = 0;
    GLint alphaReference = -1;
    bool uploaded = false;
};

struct ColourVertex {
    float x, y, z, rhw;
    uint32_t colour;
};
struct TexturedVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

class GlDevice {
public:
    static constexpr int kStages = 4;

    // Null while no device exists.
    static GlDevice* Get();
    static bool Create(int width, int height);
    static void Destroy();

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetDrawCallCount() const { return drawCalls_; }
    int GetProgramBuildCount() const { return programsBuilt_; }

    // Rebuilds the back buffer (its pixels are lost, as on a device reset).
    bool ResetBackBuffer();
    // Makes the back buffer, the shader and the vertex layout current.
    void Bind();

    void ApplyRenderState(int state, uint32_t value);
    void ApplyTextureStageState(int stage, int state, uint32_t value);
    void BindTexture(int stage, GLuint texture);
    void SetViewport(int left, int top, int width, int height);
    void SetDepthBuffer(GLuint renderbuffer);

    void ClearColour(uint32_t argb);
    void ClearDepth(float value);

    // Streams vertices of the given stage count and draws them. Untextured triangles and lines are
    // gathered while nothing else reaches the device, and drawn with one call when anything does.
    void DrawVertices(GLenum primitive, const void* vertices, int vertexCount, int stages);
    // Draws what was gathered; before anything outside the device uses what it drew.
    void FlushGathered();
    // Draws from a batch's own buffer.
    void DrawBuffer(GLuint buffer, GLenum primitive, int vertexCount, int stages);

    // ARGB, rows top to bottom, of the back buffer or of what is being shown.
    std::vector<uint32_t> ReadBackBuffer(int left, int top, int width, int height);
    // Copies the back buffer to the window, runs the overlay, optionally reads the shown frame back,
    // and swaps.
    void PresentToWindow(const std::function<void()>& overlay, std::vector<uint32_t>* shown);

private:
    GlDevice() = default;
    bool Initialise(int width, int height);
    void Release();
    void SetAttributes(int stages, size_t stride);
    // Makes the program for the current stage state current and brings its uniforms up to date;
    // false when it cannot be built.
    bool PrepareProgram();
    StageProgram* BuildProgram(const StageProgramKey& key);
    // Adds the untextured shape to what is gathered, as a list of triangles or lines; false when it
    // cannot be (another primitive, or flat shading with colours that differ).
    bool Gather(GLenum primitive, const ColourVertex* vertices, int vertexCount);
    void Draw(GLenum primitive, const void* vertices, int vertexCount, int stages);
    // Counts a draw and, once enough vertices wait, hands them to the renderer: a software
    // renderer's threads then fill what was drawn while the rest of the frame is set up.
    void CountDraw(int vertexCount);
    void PresentUnscaled(int windowWidth, int windowHeight, const std::function<void()>& overlay,
                         std::vector<uint32_t>* shown);

    int width_ = 0;
    int height_ = 0;
    int drawCalls_ = 0;
    // Vertices drawn since the device last handed its work to the renderer.
    int unflushedVertices_ = 0;
    int programsBuilt_ = 0;
    GLuint vertexShader_ = 0;
    GLuint vertexArray_ = 0;
    GLuint streamBuffer_ = 0;
    GLuint framebuffer_ = 0;
    GLuint colourBuffer_ = 0;
    GLuint depthBuffer_ = 0;
    GLuint samplers_[kStages] = {};
    ScaledPresenter scaledPresenter_;
    // Built on first use, one per stage setup the game draws with.
    std::map<StageProgramKey, StageProgram> programs_;
    StageProgram* program_ = nullptr;
    // Untextured vertices waiting to be drawn as GL_TRIANGLES or GL_LINES (gatheredPrimitive_).
    std::vector<ColourVertex> gathered_;
    GLenum gatheredPrimitive_ = GL_TRIANGLES;

    // The stage state the next draw's program is chosen by.
    bool programDirty_ = true;
    FragmentState fragmentState_;
    float viewport_[4] = {};
    uint32_t textureFactor_ = 0xFFFFFFFF;
    GLint alphaReference_ = 0;
    GLenum sourceBlend_ = GL_ONE;
    GLenum destinationBlend_ = GL_ZERO;
    bool depthMask_ = false;
};

}  // namespace skarn::engine
