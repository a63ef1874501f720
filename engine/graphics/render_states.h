/*
 * Names the integers that CGraphics' setters take: int constants pick a state, uint32_t constants
 * are the values stored in it. Each namespace has its own numbering, so 1 is a blend factor in one
 * and a comparison in another. BlendMode stands apart, as its numbers choose a whole blend through
 * SetBlendMode.
 */
#pragma once

// Render-state and texture-stage-state numbers and values of the cached state setters. The numbers
// are those the game layer's state tables were written with.

#include <cstdint>

namespace skarn::engine {

namespace RenderState {
// State numbers must stay within 0..255, since the setters ignore those outside their tables.
constexpr int kDepthEnable = 7;
constexpr int kFillMode = 8;
constexpr int kShadeMode = 9;
constexpr int kDepthWriteEnable = 14;
constexpr int kAlphaTestEnable = 15;
constexpr int kSourceBlend = 19;
constexpr int kDestinationBlend = 20;
constexpr int kCullMode = 22;
constexpr int kDepthFunction = 23;
constexpr int kAlphaReference = 24;
constexpr int kAlphaFunction = 25;
constexpr int kDitherEnable = 26;
constexpr int kAlphaBlendEnable = 27;
constexpr int kFogEnable = 28;
constexpr int kSpecularEnable = 29;
constexpr int kTextureFactor = 60;
constexpr int kLighting = 137;
constexpr int kColourVertex = 141;
}  // namespace RenderState

namespace BlendFactor {
// Numbering starts at 1, so the factor zero is not the value 0. An inverse factor is one minus the
// component: a source alpha of 0.25 gives 0.75.
constexpr uint32_t kZero = 1;
constexpr uint32_t kOne = 2;
constexpr uint32_t kSourceColour = 3;
constexpr uint32_t kInverseSourceColour = 4;
constexpr uint32_t kSourceAlpha = 5;
constexpr uint32_t kInverseSourceAlpha = 6;
constexpr uint32_t kDestinationAlpha = 7;
constexpr uint32_t kInverseDestinationAlpha = 8;
constexpr uint32_t kDestinationColour = 9;
constexpr uint32_t kInverseDestinationColour = 10;
}  // namespace BlendFactor

namespace CompareFunction {
// The incoming value stands on the left: kGreater with an alpha reference of 0 passes alpha 1 and
// drops alpha 0.
constexpr uint32_t kNever = 1;
constexpr uint32_t kLess = 2;
constexpr uint32_t kEqual = 3;
constexpr uint32_t kLessEqual = 4;
constexpr uint32_t kGreater = 5;
constexpr uint32_t kNotEqual = 6;
constexpr uint32_t kGreaterEqual = 7;
constexpr uint32_t kAlways = 8;
}  // namespace CompareFunction

namespace CullMode {
// The value names the winding that is dropped, not the one that is kept.
constexpr uint32_t kNone = 1;
constexpr uint32_t kClockwise = 2;
constexpr uint32_t kCounterClockwise = 3;
}  // namespace CullMode

namespace FillMode {
constexpr uint32_t kPoint = 1;
constexpr uint32_t kWireframe = 2;
constexpr uint32_t kSolid = 3;
}  // namespace FillMode

namespace ShadeMode {
constexpr uint32_t kFlat = 1;
constexpr uint32_t kSmooth = 2;
}  // namespace ShadeMode

namespace TextureStageState {
constexpr int kColourOperation = 1;
constexpr int kColourArgument1 = 2;
constexpr int kColourArgument2 = 3;
constexpr int kAlphaOperation = 4;
constexpr int kAlphaArgument1 = 5;
constexpr int kAlphaArgument2 = 6;
constexpr int kAddressU = 13;
constexpr int kAddressV = 14;
constexpr int kMagnificationFilter = 16;
constexpr int kMinificationFilter = 17;
constexpr int kMipFilter = 18;
}  // namespace TextureStageState

namespace TextureOperation {
constexpr uint32_t kDisable = 1;
constexpr uint32_t kSelectArgument1 = 2;
constexpr uint32_t kSelectArgument2 = 3;
constexpr uint32_t kModulate = 4;
// Doubles the product, so 0.5 × 0.5 gives 0.5 instead of 0.25.
constexpr uint32_t kModulate2x = 5;
constexpr uint32_t kModulate4x = 6;
constexpr uint32_t kAdd = 7;
// Adds and takes off one half: 0.75 and 0.5 give 0.75.
constexpr uint32_t kAddSigned = 8;
// The numbering skips 9, so the operations are not a dense range.
constexpr uint32_t kSubtract = 10;
}  // namespace TextureOperation

namespace TextureArgument {
constexpr uint32_t kDiffuse = 0;
constexpr uint32_t kCurrent = 1;
constexpr uint32_t kTexture = 2;
constexpr uint32_t kTextureFactor = 3;
// A flag, joined to a source by bitwise or: with kTexture it makes 0x12, one minus the texture's
// value.
constexpr uint32_t kComplement = 0x10;
}  // namespace TextureArgument

namespace TextureAddress {
constexpr uint32_t kWrap = 1;
constexpr uint32_t kMirror = 2;
constexpr uint32_t kClamp = 3;
}  // namespace TextureAddress

namespace TextureFilter {
constexpr uint32_t kNone = 0;
constexpr uint32_t kPoint = 1;
constexpr uint32_t kLinear = 2;
}  // namespace TextureFilter

// The colour blend of a draw: source × source factor + destination × destination factor.
enum BlendMode : int {
    kBlendOpaque = 0,
    kBlendAlpha = 1,
    kBlendAdditiveAlpha = 2,
    // SetBlendMode changes no factors for this mode; CPrimitive::Begin and End build it from two
    // inversions around additive drawing.
    kBlendSubtractive = 3,
    kBlendMultiply = 4,
    kBlendAdditive = 5,
    kBlendBrighten = 6,
    kBlendInvert = 7,
    kBlendDepthOnly = 8,
};

}  // namespace skarn::engine
