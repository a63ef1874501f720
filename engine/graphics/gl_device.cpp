/*
 * Carries out a fixed-function style of 2D drawing on OpenGL 3.3, rendering into an off-screen
 * back buffer that is then shown in the window. State calls either go straight to OpenGL or change
 * fragmentState_, from which PrepareProgram picks or builds a shader program at the next draw.
 * Untextured draws are gathered into one vertex list and sent together. That list must be drawn
 * under the state it was gathered with, so methods that change state, clear, read back or present
 * flush it first. Create must succeed before Get returns a device.
 */
#include "engine/graphics/gl_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/app/platform.h"
#include "engine/graphics/render_states.h"

namespace skarn::engine {

namespace {

// About a quarter of the heaviest battle frame's vertices: fewer flushes leave the renderer's
// threads idle longer, more cost each flush's own setting up.
constexpr int kVerticesPerFlush = 6000;

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 uv0;
layout(location = 3) in vec2 uv1;
layout(location = 4) in vec2 uv2;
layout(location = 5) in vec2 uv3;
uniform vec4 viewport;
out vec4 smoothColour;
flat out vec4 flatColour;
out vec2 texCoord0;
out vec2 texCoord1;
out vec2 texCoord2;
out vec2 texCoord3;
void main() {
    // Pixel centres lie on whole coordinates for the game and on half coordinates for OpenGL.
    vec2 p = position.xy + 0.5 - viewport.xy;
    gl_Position = vec4(p.x * 2.0 / viewport.z - 1.0, 1.0 - p.y * 2.0 / viewport.w, position.z * 2.0 - 1.0, 1.0);
    smoothColour = colour;
    flatColour = colour;
    texCoord0 = uv0;
    texCoord1 = uv1;
    texCoord2 = uv2;
    texCoord3 = uv3;
}
)";

// The stage setups the game draws with: shapes (untextured), and texture times vertex colour with and
// without the alpha test that drops clear texels. Any other setup is built when first drawn with.
std::vector<FragmentState> GameFragmentStates() {
    FragmentState untextured;
    untextured.stages[0].colourOperation = TextureOperation::kModulate;
    untextured.stages[0].alphaOperation = TextureOperation::kModulate;
    FragmentState textured = untextured;
    textured.stages[0].textured = true;
    FragmentState alphaTested = textured;
    alphaTested.alphaTest = true;
    alphaTested.alphaFunction = CompareFunction::kGreaterEqual;
    return {untextured, textured, alphaTested};
}

// Holds the one device; it is empty until Create succeeds and again after Destroy.
std::unique_ptr<GlDevice>& Instance() {
    static std::unique_ptr<GlDevice> device;
    return device;
}

// Returns 0 when compiling fails, with the log on stderr and the shader already deleted; otherwise
// the caller has to delete it.
GLuint CompileShader(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == 0) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "graphics: shader does not compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLenum ToGlBlendFactor(uint32_t factor) {
    switch (factor) {
        case BlendFactor::kZero:
            return GL_ZERO;
        case BlendFactor::kOne:
            return GL_ONE;
        case BlendFactor::kSourceColour:
            return GL_SRC_COLOR;
        case BlendFactor::kInverseSourceColour:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::kSourceAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::kInverseSourceAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::kDestinationAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::kInverseDestinationAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::kDestinationColour:
            return GL_DST_COLOR;
        case BlendFactor::kInverseDestinationColour:
            return GL_ONE_MINUS_DST_COLOR;
        default:
            return GL_ONE;
    }
}

GLenum ToGlCompare(uint32_t function) {
    // Indexed by the distance from kNever, so the order here must follow the numbering of
    // CompareFunction. Values outside that range compare as always.
    static constexpr GLenum kFunctions[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                            GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    if (function < CompareFunction::kNever || function > CompareFunction::kAlways) {
        return GL_ALWAYS;
    }
    return kFunctions[function - CompareFunction::kNever];
}

GLint ToGlWrap(uint32_t address) {
    switch (address) {
        case TextureAddress::kMirror:
            return GL_MIRRORED_REPEAT;
        case TextureAddress::kClamp:
            return GL_CLAMP_TO_EDGE;
        default:
            return GL_REPEAT;
    }
}

GLint ToGlFilter(uint32_t filter) {
    return filter == TextureFilter::kLinear ? GL_LINEAR : GL_NEAREST;
}

// ARGB in memory is B, G, R, A: read as BGRA bytes the words come out as ARGB.
void ReadRows(int left, int bottom, int width, int height, std::vector<uint32_t>& pixels) {
    // Rows of four-byte pixels already meet the pack alignment of 4, so the vector needs no
    // padding between rows.
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(left, bottom, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    // OpenGL's rows run bottom to top.
    for (int row = 0; row < height / 2; ++row) {
        // Swaps rows from the outside in: of five rows, 0 and 4 and then 1 and 3 change places,
        // and the middle one stays.
        std::swap_ranges(pixels.begin() + row * width, pixels.begin() + (row + 1) * width,
                         pixels.begin() + (height - 1 - row) * width);
    }
}

}  // namespace

GlDevice* GlDevice::Get() {
    return Instance().get();
}

bool GlDevice::Create(int width, int height) {
    std::unique_ptr<GlDevice> device(new GlDevice);
    // Initialise can stop partway, so Release gives back the OpenGL objects made up to then. The
    // shared instance is set only after success.
    if (!device->Initialise(width, height)) {
        device->Release();
        return false;
    }
    Instance() = std::move(device);
    return true;
}

void GlDevice::Destroy() {
    if (Instance()) {
        // Deletes the OpenGL objects before the device itself goes, so the context must still be
        // current here.
        Instance()->Release();
        Instance().reset();
    }
}

// The order matters: programs link against the vertex shader, the viewport needs the height for
// its flip, and Bind needs the framebuffer, vertex array and samplers to exist. It returns false
// at the first failure and leaves the tidying up to Create.
bool GlDevice::Initialise(int width, int height) {
    width_ = width;
    height_ = height;
    vertexShader_ = CompileShader(GL_VERTEX_SHADER, kVertexShader);
    if (vertexShader_ == 0) {
        return false;
    }
    fragmentState_.stages[0].colourOperation = TextureOperation::kModulate;
    fragmentState_.stages[0].alphaOperation = TextureOperation::kModulate;
    // Built now, so that no frame waits for a compiler and a context that cannot run the shaders
    // fails here.
    for (const FragmentState& state : GameFragmentStates()) {
        const StageProgramKey key = MakeStageProgramKey(state);
        // States that come down to the same key share one program, so the lookup avoids building
        // it twice.
        if (programs_.find(key) == programs_.end() && BuildProgram(key) == nullptr) {
            return false;
        }
    }

    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &streamBuffer_);
    glGenSamplers(kStages, samplers_);
    for (int stage = 0; stage < kStages; ++stage) {
        // A new sampler's default minification filter uses mipmaps, and a texture without them
        // would then count as incomplete. Samplers also override the filter and wrap settings of
        // the textures bound to their unit.
        glSamplerParameteri(samplers_[stage], GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(samplers_[stage], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindSampler(stage, samplers_[stage]);
    }
    // OpenGL takes the last vertex by default; the flat colour here comes from the first one, and
    // Gather lists its triangles accordingly.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    if (!ResetBackBuffer()) {
        return false;
    }
    SetViewport(0, 0, width, height);
    Bind();
    return true;
}

// Gathered vertices are thrown away, not drawn. The tests for 0 let this run on a device that was
// only partly initialised. The attached depth buffer is not deleted here, as the device only holds
// its name.
void GlDevice::Release() {
    gathered_.clear();
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
    }
    if (colourBuffer_ != 0) {
        glDeleteRenderbuffers(1, &colourBuffer_);
    }
    if (streamBuffer_ != 0) {
        glDeleteBuffers(1, &streamBuffer_);
    }
    if (vertexArray_ != 0) {
        glDeleteVertexArrays(1, &vertexArray_);
    }
    if (samplers_[0] != 0) {
        glDeleteSamplers(kStages, samplers_);
    }
    for (auto& [key, program] : programs_) {
        glDeleteProgram(program.program);
    }
    programs_.clear();
    // It points into programs_, which has just been emptied.
    program_ = nullptr;
    if (vertexShader_ != 0) {
        glDeleteShader(vertexShader_);
    }
    scaledPresenter_.Release();
    framebuffer_ = colourBuffer_ = streamBuffer_ = vertexArray_ = vertexShader_ = 0;
}

// Gathered vertices are drawn into the old buffer before it goes. The new one gets the current
// depth buffer attached, where 0 means none, and stays bound. Its contents are undefined until
// something is cleared or drawn.
bool GlDevice::ResetBackBuffer() {
    FlushGathered();
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &colourBuffer_);
    }
    glGenRenderbuffers(1, &colourBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "graphics: the back buffer is incomplete\n");
        return false;
    }
    return true;
}

// Takes the context back after other code has used it: framebuffer, vertex array, samplers and
// viewport are set again, and the current program is treated as unknown.
void GlDevice::Bind() {
    FlushGathered();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // The next draw makes its program current again.
    program_ = nullptr;
    programDirty_ = true;
    glBindVertexArray(vertexArray_);
    for (int stage = 0; stage < kStages; ++stage) {
        glBindSampler(stage, samplers_[stage]);
    }
    glViewport(static_cast<GLint>(viewport_[0]),
               height_ - static_cast<GLint>(viewport_[1]) - static_cast<GLint>(viewport_[3]),
               static_cast<GLsizei>(viewport_[2]), static_cast<GLsizei>(viewport_[3]));
}

// Flushes first because gathered vertices belong to the old state. After that there are three
// kinds of state: some go to OpenGL at once, those in fragmentState_ mark the program as outdated,
// and the alpha reference and texture factor are only stored for PrepareProgram to upload.
void GlDevice::ApplyRenderState(int state, uint32_t value) {
    FlushGathered();
    switch (state) {
        case RenderState::kDepthEnable:
            value != 0 ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
            break;
        case RenderState::kFillMode:
            glPolygonMode(GL_FRONT_AND_BACK, value == FillMode::kPoint       ? GL_POINT
                                             : value == FillMode::kWireframe ? GL_LINE
                                                                             : GL_FILL);
            break;
        case RenderState::kShadeMode:
            fragmentState_.flatShading = value == ShadeMode::kFlat;
            programDirty_ = true;
            break;
        case RenderState::kDepthWriteEnable:
            // Kept because ClearDepth switches depth writing on for a moment and has to put this
            // value back.
            depthMask_ = value != 0;
            glDepthMask(depthMask_ ? GL_TRUE : GL_FALSE);
            break;
        case RenderState::kAlphaTestEnable:
            fragmentState_.alphaTest = value != 0;
            programDirty_ = true;
            break;
        case RenderState::kSourceBlend:
            // OpenGL takes both factors in one call, so each is remembered for when only the other
            // changes.
            sourceBlend_ = ToGlBlendFactor(value);
            glBlendFunc(sourceBlend_, destinationBlend_);
            break;
        case RenderState::kDestinationBlend:
            destinationBlend_ = ToGlBlendFactor(value);
            glBlendFunc(sourceBlend_, destinationBlend_);
            break;
        case RenderState::kCullMode:
            // Windings are as seen on screen; OpenGL's front faces are the counter-clockwise ones.
            if (value == CullMode::kClockwise || value == CullMode::kCounterClockwise) {
                glEnable(GL_CULL_FACE);
                // Counter-clockwise faces are the front ones, set in Initialise, so culling them
                // means culling GL_FRONT.
                glCullFace(value == CullMode::kCounterClockwise ? GL_FRONT : GL_BACK);
            } else {
                glDisable(GL_CULL_FACE);
            }
            break;
        case RenderState::kDepthFunction:
            glDepthFunc(ToGlCompare(value));
            break;
        case RenderState::kAlphaReference:
            // Only the low byte counts, so 0x1FF becomes 0xFF. This is a uniform and needs no
            // other program, which is why programDirty_ is left alone.
            alphaReference_ = static_cast<GLint>(value & 0xFF);
            break;
        case RenderState::kAlphaFunction:
            fragmentState_.alphaFunction = value;
            programDirty_ = true;
            break;
        case RenderState::kAlphaBlendEnable:
            value != 0 ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
            break;
        case RenderState::kTextureFactor:
            textureFactor_ = value;
            break;
        default:
            // Lighting, fog, dithering and the like have no part in pre-transformed 2D drawing.
            break;
    }
}

// Operations and arguments are part of the shader and fall through to the line that marks the
// program as outdated. Wrapping and filtering live in the stage's sampler object, so those cases
// return early. Stages outside the range are ignored.
void GlDevice::ApplyTextureStageState(int stage, int state, uint32_t value) {
    FlushGathered();
    if (stage < 0 || stage >= kStages) {
        return;
    }
    TextureStageSetup& setup = fragmentState_.stages[static_cast<size_t>(stage)];
    switch (state) {
        case TextureStageState::kColourOperation:
            setup.colourOperation = value;
            break;
        case TextureStageState::kColourArgument1:
            setup.colourArgument1 = value;
            break;
        case TextureStageState::kColourArgument2:
            setup.colourArgument2 = value;
            break;
        case TextureStageState::kAlphaOperation:
            setup.alphaOperation = value;
            break;
        case TextureStageState::kAlphaArgument1:
            setup.alphaArgument1 = value;
            break;
        case TextureStageState::kAlphaArgument2:
            setup.alphaArgument2 = value;
            break;
        case TextureStageState::kAddressU:
            glSamplerParameteri(samplers_[stage], GL_TEXTURE_WRAP_S, ToGlWrap(value));
            return;
        case TextureStageState::kAddressV:
            glSamplerParameteri(samplers_[stage], GL_TEXTURE_WRAP_T, ToGlWrap(value));
            return;
        case TextureStageState::kMagnificationFilter:
            glSamplerParameteri(samplers_[stage], GL_TEXTURE_MAG_FILTER, ToGlFilter(value));
            return;
        case TextureStageState::kMinificationFilter:
            glSamplerParameteri(samplers_[stage], GL_TEXTURE_MIN_FILTER, ToGlFilter(value));
            return;
        default:
            return;
    }
    programDirty_ = true;
}

void GlDevice::BindTexture(int stage, GLuint texture) {
    FlushGathered();
    if (stage < 0 || stage >= kStages) {
        return;
    }
    // Selecting a unit is global state; unit 0 is made active again so that later texture calls
    // elsewhere act on it.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE0);
    // Whether a stage has a texture decides which program fits, so binding 0 leads to a program
    // that does not sample that stage.
    fragmentState_.stages[static_cast<size_t>(stage)].textured = texture != 0;
    programDirty_ = true;
}

void GlDevice::SetViewport(int left, int top, int width, int height) {
    FlushGathered();
    viewport_[0] = static_cast<float>(left);
    viewport_[1] = static_cast<float>(top);
    // The vertex shader divides by the stored width and height, so they are kept at 1 or more.
    viewport_[2] = static_cast<float>(std::max(width, 1));
    viewport_[3] = static_cast<float>(std::max(height, 1));
    glViewport(left, height_ - top - height, std::max(width, 0), std::max(height, 0));
}

// Passing 0 detaches the depth buffer. The back buffer is bound first because the attachment goes
// to whichever framebuffer is bound. The name is also stored, so that ResetBackBuffer can attach
// it to a new framebuffer.
void GlDevice::SetDepthBuffer(GLuint renderbuffer) {
    FlushGathered();
    depthBuffer_ = renderbuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
}

// Clears touch the viewport only.
void GlDevice::ClearColour(uint32_t argb) {
    FlushGathered();
    // glClear ignores the viewport but obeys the scissor box, so the viewport's rectangle, flipped
    // to OpenGL's bottom origin, serves as one for the length of the clear.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(viewport_[0]),
              height_ - static_cast<GLint>(viewport_[1]) - static_cast<GLint>(viewport_[3]),
              static_cast<GLsizei>(viewport_[2]), static_cast<GLsizei>(viewport_[3]));
    // Splits the ARGB word into fractions: 0x80FF0000 gives red 1.0, green and blue 0.0 and alpha
    // 128 / 255, about 0.5.
    glClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f,
                 static_cast<float>(argb >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void GlDevice::ClearDepth(float value) {
    FlushGathered();
    // Without a depth buffer there is nothing to clear, but the flush above has still taken place.
    if (depthBuffer_ == 0) {
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(viewport_[0]),
              height_ - static_cast<GLint>(viewport_[1]) - static_cast<GLint>(viewport_[3]),
              static_cast<GLsizei>(viewport_[2]), static_cast<GLsizei>(viewport_[3]));
    // A clear writes depth whatever the depth-write state says.
    glDepthMask(GL_TRUE);
    glClearDepth(std::clamp(value, 0.0f, 1.0f));
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(depthMask_ ? GL_TRUE : GL_FALSE);
    glDisable(GL_SCISSOR_TEST);
}

// The pointers are offsets into the buffer bound to GL_ARRAY_BUFFER, so the caller must bind it
// first. A vertex is four position floats, a packed colour and two floats for each stage.
// VertexBytes(n) therefore gives both the size of a vertex with n stages and the offset of the
// coordinates of stage n.
void GlDevice::SetAttributes(int stages, size_t stride) {
    const auto byteStride = static_cast<GLsizei>(stride);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, byteStride, nullptr);
    glEnableVertexAttribArray(1);
    // GL_BGRA in place of a size makes OpenGL swap red and blue, so that an ARGB word, stored as
    // B, G, R, A, reaches the shader as RGBA from 0 to 1.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, byteStride,
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(kVertexPositionBytes)));
    for (int stage = 0; stage < kStages; ++stage) {
        const auto location = static_cast<GLuint>(2 + stage);
        if (stage < stages) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, byteStride,
                                  reinterpret_cast<const void*>(static_cast<uintptr_t>(VertexBytes(stage))));
        } else {
            glDisableVertexAttribArray(location);
            // With its array disabled, an attribute takes this constant, so shader inputs without
            // vertex data read 0, 0.
            glVertexAttrib2f(location, 0.0f, 0.0f);
        }
    }
}

// Compiles the fragment shader for the key and links it with the shared vertex shader. On failure
// it returns null and stores nothing, so the next draw with that state tries again.
StageProgram* GlDevice::BuildProgram(const StageProgramKey& key) {
    const std::string source = FragmentShaderSource(key);
    const GLuint fragmentShader = CompileShader(GL_FRAGMENT_SHADER, source.c_str());
    if (fragmentShader == 0) {
        return nullptr;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader_);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    // Only marks the shader: OpenGL keeps it until the program it is attached to is deleted.
    glDeleteShader(fragmentShader);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        std::fprintf(stderr, "graphics: shader program does not link\n");
        glDeleteProgram(program);
        return nullptr;
    }
    ++programsBuilt_;
    StageProgram built;
    built.program = program;
    built.viewportLocation = glGetUniformLocation(program, "viewport");
    built.textureFactorLocation = glGetUniformLocation(program, "textureFactor");
    built.alphaReferenceLocation = glGetUniformLocation(program, "alphaReference");
    glUseProgram(program);
    for (int stage = 0; stage < kStages; ++stage) {
        // Builds the names texture0, texture1 and so on; a single digit is enough only while there
        // are at most ten stages. A program keeps its uniforms, so the unit numbers are set just
        // this once.
        const char name[] = {'t', 'e', 'x', 't', 'u', 'r', 'e', static_cast<char>('0' + stage), '\0'};
        const GLint location = glGetUniformLocation(program, name);
        if (location >= 0) {
            glUniform1i(location, stage);
        }
    }
    // The program that was current is made current again by the next draw.
    program_ = nullptr;
    // program_ keeps such an address between draws, so the container must not move its elements
    // when it grows.
    return &programs_.emplace(key, built).first->second;
}

// Makes the program for the current state current and brings its uniforms up to date. False means
// that no program could be built, and the callers then skip the draw.
bool GlDevice::PrepareProgram() {
    if (programDirty_ || program_ == nullptr) {
        const StageProgramKey key = MakeStageProgramKey(fragmentState_);
        const auto found = programs_.find(key);
        StageProgram* program = found != programs_.end() ? &found->second : BuildProgram(key);
        if (program == nullptr) {
            return false;
        }
        // A state that was changed and changed back gives the same program, which then need not be
        // made current again.
        if (program != program_) {
            glUseProgram(program->program);
            program_ = program;
        }
        // Not reached when building fails, so the next draw looks for the program again.
        programDirty_ = false;
    }
    StageProgram& program = *program_;
    // Uniforms belong to a program, so each one remembers what it was last given. If the viewport
    // changes while one program is current, another still holds the old values and gets the new
    // ones here on its next use.
    if (!program.uploaded || !std::equal(viewport_, viewport_ + 4, program.viewport)) {
        std::copy(viewport_, viewport_ + 4, program.viewport);
        glUniform4fv(program.viewportLocation, 1, viewport_);
    }
    // A location of -1 means that the linked shader does not use this uniform.
    if (program.textureFactorLocation >= 0 &&
        (!program.uploaded || program.textureFactor != textureFactor_)) {
        program.textureFactor = textureFactor_;
        glUniform4f(program.textureFactorLocation, static_cast<float>((textureFactor_ >> 16) & 0xFF) / 255.0f,
                    static_cast<float>((textureFactor_ >> 8) & 0xFF) / 255.0f,
                    static_cast<float>(textureFactor_ & 0xFF) / 255.0f,
                    static_cast<float>(textureFactor_ >> 24) / 255.0f);
    }
    if (program.alphaReferenceLocation >= 0 &&
        (!program.uploaded || program.alphaReference != alphaReference_)) {
        program.alphaReference = alphaReference_;
        glUniform1i(program.alphaReferenceLocation, alphaReference_);
    }
    program.uploaded = true;
    return true;
}

// Vertices without texture stages are offered to Gather. The rest are drawn at once, but only
// after the gathered ones, because later draws must land on top of earlier ones.
void GlDevice::DrawVertices(GLenum primitive, const void* vertices, int vertexCount, int stages) {
    if (vertexCount <= 0) {
        return;
    }
    if (stages == 0 && Gather(primitive, static_cast<const ColourVertex*>(vertices), vertexCount)) {
        return;
    }
    FlushGathered();
    Draw(primitive, vertices, vertexCount, stages);
}

// Copies the vertices into the pending list, breaking strips and fans into single lines or
// triangles so that separate draws can follow one another in one list. Returns false, leaving the
// list as it was, when the caller has to draw them itself.
bool GlDevice::Gather(GLenum primitive, const ColourVertex* vertices, int vertexCount) {
    const bool lines = primitive == GL_LINES || primitive == GL_LINE_STRIP;
    const bool triangles =
        primitive == GL_TRIANGLES || primitive == GL_TRIANGLE_STRIP || primitive == GL_TRIANGLE_FAN;
    if (!lines && !triangles) {
        return false;
    }
    // A flat triangle takes its first vertex's colour; listing a strip's triangles keeps the first
    // vertex of each, but only one colour throughout is certain to come out the same.
    if (fragmentState_.flatShading &&
        std::any_of(vertices, vertices + vertexCount,
                    [&](const ColourVertex& vertex) { return vertex.colour != vertices[0].colour; })) {
        return false;
    }
    const GLenum listed = lines ? GL_LINES : GL_TRIANGLES;
    // The list holds either lines or triangles; a change of kind sends the earlier ones first and
    // so keeps the drawing order.
    if (!gathered_.empty() && gatheredPrimitive_ != listed) {
        FlushGathered();
    }
    gatheredPrimitive_ = listed;
    switch (primitive) {
        case GL_LINE_STRIP:
            for (int i = 0; i + 1 < vertexCount; ++i) {
                gathered_.push_back(vertices[i]);
                gathered_.push_back(vertices[i + 1]);
            }
            break;
        case GL_TRIANGLE_STRIP:
            // Odd triangles are listed (i, i + 2, i + 1): the strip's winding and first vertex.
            for (int i = 0; i + 2 < vertexCount; ++i) {
                // Four vertices give the triangles (0, 1, 2) and (1, 3, 2), which wind the same
                // way, so culling treats both alike.
                const bool odd = i % 2 != 0;
                gathered_.push_back(vertices[i]);
                gathered_.push_back(vertices[odd ? i + 2 : i + 1]);
                gathered_.push_back(vertices[odd ? i + 1 : i + 2]);
            }
            break;
        case GL_TRIANGLE_FAN:
            // The triangles share vertex 0: five vertices give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
            for (int i = 1; i + 1 < vertexCount; ++i) {
                gathered_.push_back(vertices[0]);
                gathered_.push_back(vertices[i]);
                gathered_.push_back(vertices[i + 1]);
            }
            break;
        default: {
            // Leftover vertices are dropped, so eight vertices of triangles count as six. In a
            // joined list they would shift the grouping of whatever is added next.
            const int whole = vertexCount - vertexCount % (lines ? 2 : 3);
            gathered_.insert(gathered_.end(), vertices, vertices + whole);
            break;
        }
    }
    return true;
}

// Must run before a state change, not after it, as Draw uses the state of the moment. It calls
// Draw directly, because DrawVertices would gather the vertices again.
void GlDevice::FlushGathered() {
    if (gathered_.empty()) {
        return;
    }
    Draw(gatheredPrimitive_, gathered_.data(), static_cast<int>(gathered_.size()), 0);
    gathered_.clear();
}

void GlDevice::Draw(GLenum primitive, const void* vertices, int vertexCount, int stages) {
    const size_t stride = static_cast<size_t>(VertexBytes(stages));
    const auto bytes = static_cast<GLsizeiptr>(stride * static_cast<size_t>(vertexCount));
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
    // Gives the buffer new storage each time, so that earlier draws still using the old contents
    // need not be waited for.
    glBufferData(GL_ARRAY_BUFFER, bytes, vertices, GL_STREAM_DRAW);
    SetAttributes(stages, stride);
    if (!PrepareProgram()) {
        return;
    }
    glDrawArrays(primitive, 0, vertexCount);
    CountDraw(vertexCount);
}

// Hands work to the driver in portions during the frame: five draws of 1200 vertices reach 6000,
// trigger a flush and start the count again.
void GlDevice::CountDraw(int vertexCount) {
    ++drawCalls_;
    unflushedVertices_ += vertexCount;
    if (unflushedVertices_ >= kVerticesPerFlush) {
        glFlush();
        unflushedVertices_ = 0;
    }
}

// Draws from a buffer filled elsewhere, whose vertices must have the layout SetAttributes expects
// for that number of stages. Nothing is gathered here, so the pending vertices go first.
void GlDevice::DrawBuffer(GLuint buffer, GLenum primitive, int vertexCount, int stages) {
    FlushGathered();
    if (buffer == 0 || vertexCount <= 0) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    SetAttributes(stages, static_cast<size_t>(VertexBytes(stages)));
    if (!PrepareProgram()) {
        return;
    }
    glDrawArrays(primitive, 0, vertexCount);
    CountDraw(vertexCount);
}

// Takes the rectangle in top-down coordinates and returns its ARGB rows top down; a width or
// height of zero or less gives an empty vector. The flush ensures that draws already asked for are
// in the picture.
std::vector<uint32_t> GlDevice::ReadBackBuffer(int left, int top, int width, int height) {
    FlushGathered();
    std::vector<uint32_t> pixels;
    if (width <= 0 || height <= 0) {
        return pixels;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    ReadRows(left, height_ - top - height, width, height, pixels);
    return pixels;
}

void GlDevice::PresentUnscaled(int windowWidth, int windowHeight, const std::function<void()>& overlay,
                               std::vector<uint32_t>* shown) {
    // Framebuffer 0 is the window. If its size differs from the picture's, which happens when
    // composing the scaled picture failed, the blit stretches without smoothing.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    if (overlay) {
        overlay();
    }
    if (shown != nullptr) {
        // Read after the overlay and before the buffers are swapped, since the back buffer's
        // contents are undefined after a swap.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        // Rows count from the bottom, so this starts at the picture's height below the window's
        // top edge: 600 - 480 = 120 for a window 600 high.
        ReadRows(0, windowHeight - height_, width_, height_, *shown);
    }
}

// Shows the finished frame, with the overlay drawn on top, and swaps the window's buffers. Without
// a window both sizes stay equal, so the unscaled path is taken and nothing is swapped. If shown
// is given, it receives the picture including the overlay.
void GlDevice::PresentToWindow(const std::function<void()>& overlay, std::vector<uint32_t>* shown) {
    FlushGathered();
    SDL_Window* window = GetSdlWindow();
    int windowWidth = width_;
    int windowHeight = height_;
    if (window != nullptr) {
        SDL_GL_GetDrawableSize(window, &windowWidth, &windowHeight);
    }
    // A window of the picture's own size takes it directly; any other size gets it scaled.
    if ((windowWidth != width_ || windowHeight != height_) &&
        scaledPresenter_.Compose(framebuffer_, width_, height_, overlay)) {
        if (shown != nullptr) {
            // Reads whichever framebuffer is bound for reading after Compose, so it has to stay
            // ahead of ShowScaled.
            ReadRows(0, 0, width_, height_, *shown);
        }
        scaledPresenter_.ShowScaled(windowWidth, windowHeight);
    } else {
        PresentUnscaled(windowWidth, windowHeight, overlay, shown);
    }
    if (window != nullptr) {
        SDL_GL_SwapWindow(window);
    }
    // The swap hands over the frame's remaining commands, so the count towards the next flush
    // starts afresh.
    unflushedVertices_ = 0;
    // The overlay may have changed any state the frame relies on.
    Bind();
}

}  // namespace skarn::engine
