#pragma once

// The texture-stage state as a compact key, and the fragment shader that does just what that state
// asks for: a renderer without a GPU runs every instruction of a shader for every pixel, so one
// shader that decides the stages per pixel costs several times what a fitted one does.

#include <array>
#include <cstdint>
#include <string>

namespace skarn::engine {

struct TextureStageSetup {
    uint32_t colourOperation = 1;
    uint32_t colourArgument1 = 2;
    uint32_t colourArgument2 = 1;
    uint32_t alphaOperation = 1;
    uint32_t alphaArgument1 = 2;
    uint32_t alphaArgument2 = 1;
    bool textured = false;
};

struct FragmentState {
    static constexpr int kStages = 4;
    std::array<TextureStageSetup, kStages> stages;
    bool flatShading = false;
    bool alphaTest = false;
    uint32_t alphaFunction = 8;
};

// Two states with the same key draw the same pixels. Stages after the first disabled one, arguments
// an operation does not read, textures no argument reads and alpha functions that always pass are
// left out.
struct StageProgramKey {
    std::array<uint8_t, 1 + 7 * FragmentState::kStages> bytes{};

    bool operator<(const StageProgramKey& other) const { return bytes < other.bytes; }
    bool operator==(const StageProgramKey& other) const { return bytes == other.bytes; }
};

StageProgramKey MakeStageProgramKey(const FragmentState& state);

// GLSL 3.30 fragment shader for the key; its uniforms are texture0..3, textureFactor and
// alphaReference, each present only when used.
std::string FragmentShaderSource(const StageProgramKey& key);

}  // namespace skarn::engine
