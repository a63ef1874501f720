/*
 * Packs the texture-stage state into a small byte key and writes a GLSL fragment shader from that
 * key alone. MakeStageProgramKey normalises the state so that settings without effect do not make
 * new keys. FragmentShaderSource then walks the stages in order, each one taking the running
 * colour "current" and replacing it. Both rely on one byte layout, a flags byte followed by seven
 * bytes per stage with zeros for what was left out, so a change to the layout has to be made on
 * both sides.
 */
#include "engine/graphics/stage_program.h"

#include "engine/graphics/render_states.h"

namespace skarn::engine {

namespace {

constexpr int kFlagsByte = 0;
constexpr uint8_t kFlatShadingBit = 1;
// The alpha function sits above the flat-shading bit: function 5 with flat shading gives 5 << 1 |
// 1 = 11. Zero in these bits means no alpha test.
constexpr int kAlphaFunctionShift = 1;
constexpr int kStageBytes = 7;
// Offsets within a stage's bytes; a colour operation of 0 marks a stage that is not reached.
enum StageByte { kColourOp, kColourArg1, kColourArg2, kAlphaOp, kAlphaArg1, kAlphaArg2, kTextured };
constexpr uint8_t kNoOperation = 0;
constexpr uint8_t kUnused = 0;
constexpr uint8_t kArgumentSourceMask = 15;

// Skips the flags byte: stage 2 starts at 1 + 7 * 2 = 15, and stage 3 ends at byte 28, the last of
// the key.
int StageOffset(int stage) {
    return 1 + kStageBytes * stage;
}

// Operations the stages know keep their number; any other returns its first argument.
uint8_t NormaliseOperation(uint32_t operation) {
    // A disabled operation would also fall to the default and turn into a select, so
    // MakeStageProgramKey deals with it before calling PutOperation.
    switch (operation) {
        case TextureOperation::kSelectArgument2:
        case TextureOperation::kModulate:
        case TextureOperation::kModulate2x:
        case TextureOperation::kModulate4x:
        case TextureOperation::kAdd:
        case TextureOperation::kAddSigned:
        case TextureOperation::kSubtract:
            return static_cast<uint8_t>(operation);
        default:
            return static_cast<uint8_t>(TextureOperation::kSelectArgument1);
    }
}

// Sources other than diffuse, texture and factor read the current colour; the complement flag stays.
uint8_t NormaliseArgument(uint32_t argument) {
    uint32_t source = argument & kArgumentSourceMask;
    if (source != TextureArgument::kDiffuse && source != TextureArgument::kTexture &&
        source != TextureArgument::kTextureFactor) {
        source = TextureArgument::kCurrent;
    }
    return static_cast<uint8_t>(source | (argument & TextureArgument::kComplement));
}

// Single-argument operations are the two selects; the others read both arguments.
bool ReadsFirst(uint8_t operation) {
    return operation != TextureOperation::kSelectArgument2;
}
bool ReadsSecond(uint8_t operation) {
    return operation != TextureOperation::kSelectArgument1;
}

bool HasSource(uint8_t argument, uint32_t source) {
    return (argument & kArgumentSourceMask) == source;
}

// The two arguments of an operation; the ones it does not read become kUnused.
void PutOperation(uint32_t operation, uint32_t first, uint32_t second, uint8_t* out) {
    // The operation is normalised first because the result decides which arguments count. An
    // unknown operation becomes a select of the first argument, so its second is zeroed as well.
    out[0] = NormaliseOperation(operation);
    out[1] = ReadsFirst(out[0]) ? NormaliseArgument(first) : kUnused;
    out[2] = ReadsSecond(out[0]) ? NormaliseArgument(second) : kUnused;
}

// An argument counts only if its operation reads it, since the zero left in an unread one could
// pass for a real source number. Colour has no check for a disabled operation, so call this only
// for stages that are reached.
bool StageReads(const uint8_t* stage, uint32_t source) {
    const bool colour = (ReadsFirst(stage[kColourOp]) && HasSource(stage[kColourArg1], source)) ||
                        (ReadsSecond(stage[kColourOp]) && HasSource(stage[kColourArg2], source));
    const bool alpha = stage[kAlphaOp] != TextureOperation::kDisable &&
                       ((ReadsFirst(stage[kAlphaOp]) && HasSource(stage[kAlphaArg1], source)) ||
                        (ReadsSecond(stage[kAlphaOp]) && HasSource(stage[kAlphaArg2], source)));
    return colour || alpha;
}

std::string ArgumentExpression(uint8_t argument, int stage, bool textured) {
    std::string value;
    switch (argument & kArgumentSourceMask) {
        case TextureArgument::kDiffuse:
            value = "diffuse";
            break;
        case TextureArgument::kTexture:
            // A stage that asks for a texture but has none bound reads opaque white, so modulating
            // by it changes nothing.
            value = textured ? "texel" + std::to_string(stage) : "vec4(1.0)";
            break;
        case TextureArgument::kTextureFactor:
            value = "textureFactor";
            break;
        default:
            value = "current";
            break;
    }
    // The complement is applied last and parenthesised, so it can stand inside any operation: a
    // complemented texture in stage 1 reads (vec4(1.0) - texel1).
    if ((argument & TextureArgument::kComplement) != 0) {
        value = "(vec4(1.0) - " + value + ")";
    }
    return value;
}

// Takes three bytes, the operation and its two arguments, so it serves the colour and the alpha
// half alike. The result is a vec4 expression, in parentheses when it has an operator, so that the
// caller can append .rgb or .a to the whole of it.
std::string OperationExpression(const uint8_t* operation, int stage, bool textured) {
    const std::string a = ArgumentExpression(operation[1], stage, textured);
    const std::string b = ArgumentExpression(operation[2], stage, textured);
    switch (operation[0]) {
        case TextureOperation::kSelectArgument2:
            return b;
        case TextureOperation::kModulate:
            return "(" + a + " * " + b + ")";
        case TextureOperation::kModulate2x:
            return "(" + a + " * " + b + " * 2.0)";
        case TextureOperation::kModulate4x:
            return "(" + a + " * " + b + " * 4.0)";
        case TextureOperation::kAdd:
            return "(" + a + " + " + b + ")";
        case TextureOperation::kAddSigned:
            return "(" + a + " + " + b + " - vec4(0.5))";
        case TextureOperation::kSubtract:
            return "(" + a + " - " + b + ")";
        default:
            return a;
    }
}

std::string Comparison(uint8_t function) {
    // Indexed by the function number. The first two entries are never used: 0 means no test, and
    // kNever returns before the lookup.
    static const char* const kOperators[] = {"", "", "<", "==", "<=", ">", "!=", ">="};
    if (function == CompareFunction::kNever) {
        return "false";
    }
    // Alpha is rounded to a whole number from 0 to 255 so that equality tests are exact: 0.5 gives
    // int(127.5 + 0.5) = 128.
    return std::string("int(current.a * 255.0 + 0.5) ") + kOperators[function] + " alphaReference";
}

}  // namespace

// The key starts as all zeros and only bytes that matter are written, which is what makes
// equivalent states compare equal.
StageProgramKey MakeStageProgramKey(const FragmentState& state) {
    StageProgramKey key;
    uint8_t flags = state.flatShading ? kFlatShadingBit : 0;
    // With the test off, or with a function that always passes or is out of range, the bits stay 0
    // and the shader gets no discard.
    if (state.alphaTest && state.alphaFunction >= CompareFunction::kNever &&
        state.alphaFunction < CompareFunction::kAlways) {
        flags |= static_cast<uint8_t>(state.alphaFunction << kAlphaFunctionShift);
    }
    key.bytes[kFlagsByte] = flags;
    for (int stage = 0; stage < FragmentState::kStages; ++stage) {
        const TextureStageSetup& setup = state.stages[static_cast<size_t>(stage)];
        if (setup.colourOperation == TextureOperation::kDisable) {
            // Later stages keep their zero bytes, and the zero colour operation is where
            // FragmentShaderSource stops.
            break;
        }
        uint8_t* out = key.bytes.data() + StageOffset(stage);
        PutOperation(setup.colourOperation, setup.colourArgument1, setup.colourArgument2, out + kColourOp);
        if (setup.alphaOperation == TextureOperation::kDisable) {
            out[kAlphaOp] = static_cast<uint8_t>(TextureOperation::kDisable);
        } else {
            PutOperation(setup.alphaOperation, setup.alphaArgument1, setup.alphaArgument2, out + kAlphaOp);
        }
        // Must follow both operations, as StageReads looks at the bytes just written. A bound
        // texture that no argument reads is not recorded, so the shader does not sample it.
        out[kTextured] = setup.textured && StageReads(out, TextureArgument::kTexture) ? 1 : 0;
    }
    return key;
}

// Declarations and body grow side by side and are joined at the end, so a stage can add an input
// or uniform while its code is being written.
std::string FragmentShaderSource(const StageProgramKey& key) {
    const uint8_t flags = key.bytes[kFlagsByte];
    const bool flat = (flags & kFlatShadingBit) != 0;
    const auto alphaFunction = static_cast<uint8_t>(flags >> kAlphaFunctionShift);
    std::string declarations = "#version 330 core\n";
    declarations += flat ? "flat in vec4 flatColour;\n" : "in vec4 smoothColour;\n";
    std::string body = "void main() {\n    vec4 diffuse = ";
    body += flat ? "flatColour;\n" : "smoothColour;\n";
    body += "    vec4 current = diffuse;\n";
    bool readsFactor = false;
    for (int stage = 0; stage < FragmentState::kStages; ++stage) {
        const uint8_t* setup = key.bytes.data() + StageOffset(stage);
        if (setup[kColourOp] == kNoOperation) {
            break;
        }
        const bool textured = setup[kTextured] != 0;
        const std::string n = std::to_string(stage);
        if (textured) {
            declarations += "in vec2 texCoord" + n + ";\nuniform sampler2D texture" + n + ";\n";
            body += "    vec4 texel" + n + " = texture(texture" + n + ", texCoord" + n + ");\n";
        }
        readsFactor = readsFactor || StageReads(setup, TextureArgument::kTextureFactor);
        // The braces let every stage reuse the names rgb and alpha. Both are worked out before
        // current is assigned, so the alpha half still sees the colour from before this stage.
        body += "    {\n        vec3 rgb = " + OperationExpression(setup + kColourOp, stage, textured) +
                ".rgb;\n";
        body += "        float alpha = ";
        // A disabled alpha operation hands on the alpha of the stage before, or of the diffuse
        // colour in stage 0.
        body += setup[kAlphaOp] == TextureOperation::kDisable
                    ? "current.a"
                    : OperationExpression(setup + kAlphaOp, stage, textured) + ".a";
        // Clamping after each stage keeps overshoot from reaching the next: 0.8 * 0.8 * 4.0 = 2.56
        // becomes 1.0, and a negative difference becomes 0.0.
        body += ";\n        current = clamp(vec4(rgb, alpha), 0.0, 1.0);\n    }\n";
    }
    // Declared after the loop because several stages may read the factor, yet the uniform may
    // appear only once.
    if (readsFactor) {
        declarations += "uniform vec4 textureFactor;\n";
    }
    if (alphaFunction != 0) {
        declarations += "uniform int alphaReference;\n";
        // The test runs on the final, clamped alpha and discards the pixel when the comparison
        // fails.
        body += "    if (!(" + Comparison(alphaFunction) + ")) discard;\n";
    }
    declarations += "out vec4 fragColour;\n";
    body += "    fragColour = current;\n}\n";
    return declarations + body;
}

}  // namespace skarn::engine
