#pragma once

// The OpenGL objects behind the graphics calls: one shader pair that does the texture stages, alpha
// test and pre-transformed pixel positions, and an off-screen back buffer that keeps its pixels
// between frames as the game expects.

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace skarn::engine {

// Pre-transformed vertex: x, y, z, reciprocal w (floats), ARGB colour, then (u, v) per texture stage.
constexpr int kVertexPositionBytes = 16;
constexpr int VertexBytes(int stages) {
    return 20 + 8 * stages;
}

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

    // Streams vertices of the given stage count and draws them.
    void DrawVertices(GLenum primitive, const void* vertices, int vertexCount, int stages);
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
    void UploadUniforms();

    int width_ = 0;
    int height_ = 0;
    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
    GLuint streamBuffer_ = 0;
    GLuint framebuffer_ = 0;
    GLuint colourBuffer_ = 0;
    GLuint depthBuffer_ = 0;
    GLuint samplers_[kStages] = {};
    GLint viewportLocation_ = -1;
    GLint hasTextureLocation_ = -1;
    GLint colourOpLocation_ = -1;
    GLint colourArg1Location_ = -1;
    GLint colourArg2Location_ = -1;
    GLint alphaOpLocation_ = -1;
    GLint alphaArg1Location_ = -1;
    GLint alphaArg2Location_ = -1;
    GLint textureFactorLocation_ = -1;
    GLint flatShadingLocation_ = -1;
    GLint alphaTestLocation_ = -1;
    GLint alphaFunctionLocation_ = -1;
    GLint alphaReferenceLocation_ = -1;

    // Shader inputs, uploaded before a draw when changed.
    bool uniformsDirty_ = true;
    float viewport_[4] = {};
    GLint hasTexture_[kStages] = {};
    GLint colourOp_[kStages] = {4, 1, 1, 1};
    GLint colourArg1_[kStages] = {2, 2, 2, 2};
    GLint colourArg2_[kStages] = {1, 1, 1, 1};
    GLint alphaOp_[kStages] = {4, 1, 1, 1};
    GLint alphaArg1_[kStages] = {2, 2, 2, 2};
    GLint alphaArg2_[kStages] = {1, 1, 1, 1};
    uint32_t textureFactor_ = 0xFFFFFFFF;
    GLint flatShading_ = 0;
    GLint alphaTest_ = 0;
    GLint alphaFunction_ = 8;
    GLint alphaReference_ = 0;
    GLenum sourceBlend_ = GL_ONE;
    GLenum destinationBlend_ = GL_ZERO;
    GLenum cullFace_ = 0;
    bool depthMask_ = false;
};

}  // namespace skarn::engine
