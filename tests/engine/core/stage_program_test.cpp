/*
 * Checks how texture stage settings become fragment programs. A fragment state is reduced to a
 * key, and states that give the same pixels are meant to share one, so that no program is built
 * twice for the same result. The key tests compare keys alone and need no device. The remaining
 * tests set stage states on the offscreen device, draw, and compare the pixel with arithmetic done
 * on the CPU; one of them also watches the build counter, to see that common drawing needs no new
 * program.
 */
#include "engine/graphics/stage_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitive.h"
#include "engine/graphics/render_states.h"
#include "engine/graphics/texture.h"
#include "tests/engine/core/offscreen_fixture.h"

namespace skarn::engine {

namespace {

using skarn::engine::FragmentState;
using skarn::engine::MakeStageProgramKey;

// The baseline that the key tests vary: stage 0 multiplies texture by current for colour and
// alpha, and the alpha test is on. The braces depend on member order: colour operation and its two
// arguments, the same three for alpha, then the textured flag.
FragmentState TexturedModulate() {
    FragmentState state;
    state.stages[0] = {TextureOperation::kModulate,
                       TextureArgument::kTexture,
                       TextureArgument::kCurrent,
                       TextureOperation::kModulate,
                       TextureArgument::kTexture,
                       TextureArgument::kCurrent,
                       true};
    state.alphaTest = true;
    state.alphaFunction = CompareFunction::kGreaterEqual;
    return state;
}

// One change to the baseline state, and whether the key is expected to survive it.
struct KeyCase {
    const char* name;
    std::function<void(FragmentState&)> change;
    bool sameKey;
};

TEST(StageProgramKeyTest, OnlyWhatChangesThePixelsChangesTheKey) {
    // Stage 1 is disabled in the baseline and ends the chain, so changes to stage 2, or to the
    // texture of stage 1, cannot reach a pixel. Enabling stage 1 itself does alter the key.
    const KeyCase cases[] = {
        {"a stage after the disabled one", [](FragmentState& s) { s.stages[2].colourOperation = 4; }, true},
        {"texture of a stage not reached", [](FragmentState& s) { s.stages[1].textured = true; }, true},
        {"alpha function", [](FragmentState& s) { s.alphaFunction = CompareFunction::kLess; }, false},
        {"texture no longer bound", [](FragmentState& s) { s.stages[0].textured = false; }, false},
        {"add instead of modulate",
         [](FragmentState& s) { s.stages[0].colourOperation = TextureOperation::kAdd; }, false},
        {"flat shading", [](FragmentState& s) { s.flatShading = true; }, false},
        {"complemented argument",
         [](FragmentState& s) { s.stages[0].colourArgument2 |= TextureArgument::kComplement; }, false},
        {"second stage enabled",
         [](FragmentState& s) { s.stages[1].colourOperation = TextureOperation::kSelectArgument2; }, false},
    };
    for (const KeyCase& keyCase : cases) {
        // Each case starts from a new baseline, so the changes do not pile up.
        FragmentState changed = TexturedModulate();
        keyCase.change(changed);
        EXPECT_EQ(MakeStageProgramKey(changed) == MakeStageProgramKey(TexturedModulate()), keyCase.sameKey)
            << keyCase.name;
    }
}

// Pairs of states that differ only where no pixel can tell.
TEST(StageProgramKeyTest, EquivalentStatesShareAKey) {
    // An unknown operation counts as selecting argument 1. Argument 2 is then never read, which is
    // why the texture factor put there makes no difference to the key.
    FragmentState unknownOperation = TexturedModulate();
    unknownOperation.stages[0].colourOperation = 99;
    FragmentState selectFirst = TexturedModulate();
    selectFirst.stages[0].colourOperation = TextureOperation::kSelectArgument1;
    selectFirst.stages[0].colourArgument2 = TextureArgument::kTextureFactor;
    EXPECT_EQ(MakeStageProgramKey(unknownOperation), MakeStageProgramKey(selectFirst));

    FragmentState untextured = TexturedModulate();
    // With argument 1 switched to diffuse for both colour and alpha, no argument reads the texture
    // any more, so whether one is bound must drop out of the key.
    untextured.stages[0].colourArgument1 = untextured.stages[0].alphaArgument1 = TextureArgument::kDiffuse;
    FragmentState unread = untextured;
    unread.stages[0].textured = false;
    EXPECT_EQ(MakeStageProgramKey(untextured), MakeStageProgramKey(unread));

    // A test that always passes equals no test at all, and with the test off its comparison
    // function is ignored, even when it is kLess.
    FragmentState alwaysPasses = TexturedModulate();
    alwaysPasses.alphaFunction = CompareFunction::kAlways;
    FragmentState testOff = TexturedModulate();
    testOff.alphaTest = false;
    testOff.alphaFunction = CompareFunction::kLess;
    EXPECT_EQ(MakeStageProgramKey(alwaysPasses), MakeStageProgramKey(testOff));

    // Sources the stages do not know read the current colour.
    FragmentState oddSource = TexturedModulate();
    // Matches the baseline because argument 2 there is already kCurrent, the source an unknown
    // value falls back to.
    oddSource.stages[0].colourArgument2 = 7;
    EXPECT_EQ(MakeStageProgramKey(oddSource), MakeStageProgramKey(TexturedModulate()));
}

using StageProgramTest = skarn::test::OffscreenEngineTest;

// The channels differ so that one draw covers several situations: adding stays in range for red
// (0x80 + 0x40) but overflows for green (0x40 + 0xC0).
constexpr uint32_t kDiffuse = 0xFF804020;
constexpr uint32_t kFactor = 0xFF40C080;

// The expected function works on channels scaled to 0..1 and may leave that range; the test clamps
// its result.
struct StageCase {
    uint32_t operation;
    uint32_t argument1;
    uint32_t argument2;
    std::function<double(double diffuse, double factor)> expected;
};

double Channel(uint32_t colour, int shift) {
    return static_cast<double>((colour >> shift) & 0xFF) / 255.0;
}

TEST_F(StageProgramTest, TheGamesDrawingFindsItsProgramsBuiltWithTheDevice) {
    CTexture* texture = CTexture::Create(16, 16, true);
    texture->Fill(0xFFFFFFFF);
    texture->Update();
    // Read before the first draw, so any program built on demand by the drawing below would raise
    // the count.
    const int built = CGraphics::GetProgramBuildCount();
    const Rect source{0, 0, 16, 16};
    // Sprites as the game draws them, with its alpha test, then without it, then shapes.
    CGraphics::SetClientStartState();
    // The alpha test is part of the key, so the two passes need two different programs, and both
    // must exist already.
    for (const bool alphaTest : {true, false}) {
        CGraphics::SetRenderState(RenderState::kAlphaTestEnable, alphaTest ? 1 : 0);
        texture->Draw(Rect{0, 0, 16, 16}, 0.0f, source, 0xFFFFFFFF, kBlendAlpha);
    }
    CPrimitive::Begin(kBlendAlpha);
    CPrimitive::FillBox(Rect{20, 0, 36, 16}, 0xFFFFFFFF);
    CPrimitive::End();
    // The pixels are checked as well, so that an unchanged count cannot come from draws that
    // produced nothing.
    EXPECT_EQ(RgbAt(8, 8), 0xFFFFFFu);
    EXPECT_EQ(RgbAt(28, 8), 0xFFFFFFu);
    EXPECT_EQ(CGraphics::GetProgramBuildCount(), built);
    texture->Release();
}

TEST_F(StageProgramTest, EachOperationOfTheFirstStage) {
    const StageCase cases[] = {
        {TextureOperation::kSelectArgument1, TextureArgument::kDiffuse, TextureArgument::kTextureFactor,
         [](double d, double) { return d; }},
        {TextureOperation::kSelectArgument2, TextureArgument::kDiffuse, TextureArgument::kTextureFactor,
         [](double, double f) { return f; }},
        {TextureOperation::kModulate, TextureArgument::kDiffuse, TextureArgument::kTextureFactor,
         [](double d, double f) { return d * f; }},
        {TextureOperation::kModulate2x, TextureArgument::kDiffuse, TextureArgument::kTextureFactor,
         [](double d, double f) { return d * f * 2; }},
        {TextureOperation::kModulate4x, TextureArgument::kDiffuse, TextureArgument::kTextureFactor,
         [](double d, double f) { return d * f * 4; }},
        {TextureOperation::kAdd, TextureArgument::kDiffuse, TextureArgument::kTextureFactor,
         [](double d, double f) { return d + f; }},
        {TextureOperation::kAddSigned, TextureArgument::kDiffuse, TextureArgument::kTextureFactor,
         [](double d, double f) { return d + f - 0.5; }},
        {TextureOperation::kSubtract, TextureArgument::kTextureFactor, TextureArgument::kDiffuse,
         [](double d, double f) { return f - d; }},
        {TextureOperation::kSelectArgument1, TextureArgument::kDiffuse | TextureArgument::kComplement,
         TextureArgument::kCurrent, [](double d, double) { return 1 - d; }},
        // No texture is bound: the texture argument reads white.
        {TextureOperation::kModulate, TextureArgument::kTexture, TextureArgument::kDiffuse,
         [](double d, double) { return d; }},
    };
    int row = 0;
    for (const StageCase& stageCase : cases) {
        // Begin runs again for each case and the stage states follow it, since FillBox draws with
        // whatever is in force at that moment.
        CPrimitive::Begin(kBlendOpaque);
        CGraphics::SetRenderState(RenderState::kTextureFactor, kFactor);
        CGraphics::SetTextureStageState(0, TextureStageState::kColourOperation, stageCase.operation);
        CGraphics::SetTextureStageState(0, TextureStageState::kColourArgument1, stageCase.argument1);
        CGraphics::SetTextureStageState(0, TextureStageState::kColourArgument2, stageCase.argument2);
        // Every case has its own box four pixels high, so the row in a failure message is the
        // index of the case and its place on screen.
        const int top = row * 4;
        CPrimitive::FillBox(Rect{0, top, 4, top + 4}, kDiffuse);
        const uint32_t pixel = RgbAt(1, top + 1);
        for (const int shift : {16, 8, 0}) {
            // Clamping matters here: subtracting gives 0x40 - 0x80 for red, which is stored as 0,
            // and adding gives more than 1 for green.
            const double expected =
                std::clamp(stageCase.expected(Channel(kDiffuse, shift), Channel(kFactor, shift)), 0.0, 1.0);
            EXPECT_NEAR(Channel(pixel, shift) * 255.0, expected * 255.0, 1.0)
                << "row " << row << " channel shift " << shift;
        }
        ++row;
    }
}

TEST_F(StageProgramTest, SecondStageWorksOnTheFirstStagesResult) {
    CPrimitive::Begin(kBlendOpaque);
    CGraphics::SetRenderState(RenderState::kTextureFactor, kFactor);
    // Stage 0 passes the diffuse colour through unchanged, so any difference in the pixel is the
    // work of stage 1.
    CGraphics::SetTextureStageState(0, TextureStageState::kColourOperation,
                                    TextureOperation::kSelectArgument1);
    CGraphics::SetTextureStageState(0, TextureStageState::kColourArgument1, TextureArgument::kDiffuse);
    CGraphics::SetTextureStageState(1, TextureStageState::kColourOperation, TextureOperation::kSubtract);
    CGraphics::SetTextureStageState(1, TextureStageState::kColourArgument1, TextureArgument::kTextureFactor);
    // In stage 1 the current colour is the output of stage 0, which makes the result factor minus
    // diffuse.
    CGraphics::SetTextureStageState(1, TextureStageState::kColourArgument2, TextureArgument::kCurrent);
    CPrimitive::FillBox(Rect{0, 0, 4, 4}, kDiffuse);
    // 0x40 - 0x80 clamps to 0, 0xC0 - 0x40 = 0x80, 0x80 - 0x20 = 0x60.
    const uint32_t pixel = RgbAt(1, 1);
    EXPECT_EQ((pixel >> 16) & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 0x80, 1);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x60, 1);
    // Disabling the second stage again gives back the first stage's program.
    CGraphics::SetTextureStageState(1, TextureStageState::kColourOperation, TextureOperation::kDisable);
    // The box covers the earlier one with opaque blending. Nothing is calculated on the diffuse
    // colour now, so the comparison can be exact.
    CPrimitive::FillBox(Rect{0, 0, 4, 4}, kDiffuse);
    EXPECT_EQ(RgbAt(1, 1), kDiffuse & 0x00FFFFFF);
}

}  // namespace

}  // namespace skarn::engine
