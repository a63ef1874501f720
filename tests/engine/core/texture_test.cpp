/*
 * Checks textures from memory to screen: texels are written or loaded from bitmaps, read back with
 * GetPixel, then drawn and sampled from the target with RgbAt. Edits to texels stay in memory
 * until Update or UpdateRect uploads them, so a test that draws edited texels uploads them first.
 * Drawing also depends on static CGraphics settings, which outlive a single texture and are set
 * just before use. Textures and sprites are reference counted, and tests release what they create.
 * The resampling test at the end works on plain arrays and needs no engine.
 */
#include "engine/graphics/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/text/text_table.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitive.h"
#include "engine/sprite/sprite.h"
#include "tests/engine/core/bitmap_files.h"
#include "tests/engine/core/offscreen_fixture.h"
#include "tests/support/temp_dir.h"

namespace skarn::engine {

namespace {

using TextureTest = skarn::test::OffscreenEngineTest;

// Plain 0xRRGGBB values for comparison with RgbAt. GetPixel results carry alpha in the top byte as
// well, so those checks spell out all eight digits.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kYellow = 0xFFFF00;

TEST_F(TextureTest, WhiteIsTheColourKeyAndDrawsTransparent) {
    skarn::test::TempDir folder;
    const auto path = folder.Path() / "keyed.bmp";
    ASSERT_TRUE(skarn::test::WriteBitmap(path, 4, 1, [](int x, int) { return x % 2 == 0 ? kWhite : kRed; }));
    // The key carries full alpha although the bitmap holds plain 0xFFFFFF. A key of 0 switches
    // keying off, so the same white texel then loads as opaque 0xFFFFFFFF.
    CTexture* keyed = CTexture::CreateFromFile(path.c_str(), 0xFFFFFFFF, false);
    CTexture* unkeyed = CTexture::CreateFromFile(path.c_str(), 0, false);
    ASSERT_TRUE(keyed->IsLoaded());
    EXPECT_EQ(keyed->GetFormat(), TextureFormat::kColourKey);
    // A keyed texel loses its colour along with its alpha: white becomes 0, not 0x00FFFFFF.
    EXPECT_EQ(keyed->GetPixel(0, 0), 0u);
    EXPECT_EQ(keyed->GetPixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(unkeyed->GetPixel(0, 0), 0xFFFFFFFFu);

    CPrimitive::Begin(kBlendOpaque);
    // The blue ground gives transparent texels something to reveal. It is neither of the bitmap's
    // two colours, so blue on screen can only mean that nothing was drawn over it.
    CPrimitive::FillBox(Rect{0, 0, 40, 10}, 0xFF0000FF);
    CGraphics::SetClientStartState();
    CSprite* sprite = CSprite::Create(1, 1, kBlendAlpha);
    sprite->SetTexture(keyed, 0);
    const Rect source{0, 0, 4, 1};
    // Four texels go onto four pixels, so pixel x shows texel x: 0 and 2 are keyed white and leave
    // the blue, 1 is red.
    sprite->DrawRect(Rect{0, 0, 4, 1}, 0.0f, &source, 0xFFFFFFFF, 1);
    sprite->Render();
    EXPECT_EQ(RgbAt(0, 0), kBlue);
    EXPECT_EQ(RgbAt(1, 0), kRed);
    EXPECT_EQ(RgbAt(2, 0), kBlue);
    sprite->Release();
    keyed->Release();
    unkeyed->Release();
}

TEST_F(TextureTest, FillOnAColourKeyedTextureIsTransparentAndFillRectOpaque) {
    CTexture* keyed = CTexture::Create(8, 8, false);
    CTexture* graded = CTexture::Create(8, 8, true);
    // The same opaque black goes into both formats. The colour-keyed texture, made with false,
    // stores it as 0, while the one made with true keeps 0xFF000000.
    keyed->Fill(0xFF000000);
    graded->Fill(0xFF000000);
    EXPECT_EQ(keyed->GetPixel(3, 3), 0u);
    EXPECT_EQ(graded->GetPixel(3, 3), 0xFF000000u);
    // Columns and rows 2 and 3 are written, so (4, 4) keeps the 0 that Fill left.
    keyed->FillRect(Rect{2, 2, 4, 4}, 0xFF000000);
    EXPECT_EQ(keyed->GetPixel(2, 2), 0xFF000000u);
    EXPECT_EQ(keyed->GetPixel(3, 3), 0xFF000000u);
    EXPECT_EQ(keyed->GetPixel(4, 4), 0u) << "right and bottom are exclusive";
    // An alpha of 0 stays transparent, any other becomes opaque.
    keyed->FillRect(Rect{0, 0, 1, 1}, 0x01123456);
    EXPECT_EQ(keyed->GetPixel(0, 0), 0xFF123456u);
    keyed->FillRect(Rect{1, 0, 2, 1}, 0x00123456);
    // The colour bits survive under an alpha of 0, so a transparent texel does not have to equal
    // 0.
    EXPECT_EQ(keyed->GetPixel(1, 0), 0x00123456u);
    // Empty and out-of-range rectangles write nothing and stay inside the texture.
    keyed->Fill(0);
    keyed->FillRect(Rect{5, 0, 5, 8}, 0xFFFFFFFF);
    // Clipping reduces this to 0..8 in both directions, so even the last texel, (7, 7), turns
    // green.
    keyed->FillRect(Rect{-100, -100, 100, 100}, 0xFF00FF00);
    EXPECT_EQ(keyed->GetPixel(5, 0), 0xFF00FF00u);
    EXPECT_EQ(keyed->GetPixel(7, 7), 0xFF00FF00u);
    keyed->Release();
    graded->Release();
}

// Each texel of the source lands once, shifted, and nothing is read or written outside either texture.
TEST_F(TextureTest, CopyRectMovesTexelsClippedToBothTextures) {
    CTexture* source = CTexture::Create(8, 8, true);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Each texel holds its own index under full alpha: (3, 2) gets 2 × 8 + 3 = 19, or
            // 0xFF000013. A texel that lands in the wrong place is therefore recognisable, and
            // even index 0 differs from the cleared target.
            source->FillRect(Rect{x, y, x + 1, y + 1}, 0xFF000000u | static_cast<uint32_t>(y * 8 + x));
        }
    }
    // The point x, y is where the top left of the unclipped rectangle goes. Clipping must not move
    // the rest: with from starting at -4 and x at 0, source column 0 lands in target column 4, not
    // 0.
    struct Case {
        Rect from;
        int x;
        int y;
        const char* what;
    };
    const Case cases[] = {
        {{2, 3, 5, 6}, 1, 0, "inside both"},
        {{-4, -4, 3, 3}, 0, 0, "from beyond the source's top left"},
        {{4, 4, 12, 12}, 3, 3, "from beyond the source's bottom right, onto the target's edge"},
        {{0, 0, 8, 8}, -2, -3, "onto beyond the target's top left"},
    };
    // Smaller than the source, so that the target's right and bottom edges cut as well. In the
    // third case source columns 4 to 7 map to 3 to 6, and column 6 falls off.
    CTexture* target = CTexture::Create(6, 6, true);
    for (const Case& c : cases) {
        // Clearing before each case makes a texel left by the previous one show up as an error
        // wherever 0 is expected.
        target->Fill(0);
        target->CopyRect(*source, c.from, c.x, c.y);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                // Maps a target texel back to the source texel it should hold. In the last case
                // target (0, 0) gives source (2, 3), whose value is 0xFF00001A.
                const int sx = x - c.x + c.from.left;
                const int sy = y - c.y + c.from.top;
                const bool copied = sx >= std::max(c.from.left, 0) && sx < std::min(c.from.right, 8) &&
                                    sy >= std::max(c.from.top, 0) && sy < std::min(c.from.bottom, 8);
                // The source is read only where copied holds, which keeps sx and sy within 0..7.
                EXPECT_EQ(target->GetPixel(x, y), copied ? source->GetPixel(sx, sy) : 0u)
                    << c.what << " at " << x << "," << y;
            }
        }
    }
    target->Release();
    source->Release();
}

TEST_F(TextureTest, FillAndUpdateShowOnScreen) {
    CTexture* texture = CTexture::Create(8, 8, true);
    texture->Fill(0xFF00FF00);
    texture->FillRect(Rect{0, 0, 4, 8}, 0xFFFF0000);
    // Both fills have changed the texels in memory only; the drawing below shows them because this
    // call uploads them.
    texture->Update();
    CGraphics::SetTextureInset(0.0f);
    texture->Draw(Rect{0, 0, 8, 8}, 0.0f, Rect{0, 0, 8, 8}, 0xFFFFFFFF, kBlendOpaque);
    EXPECT_EQ(RgbAt(1, 4), kRed);
    EXPECT_EQ(RgbAt(6, 4), kGreen);
    texture->Release();
}

// Four quarters of different colours.
uint32_t Quarters(int x, int y) {
    // The seams at 150 and 100 halve a picture of 300 by 200. The same function writes the bitmap
    // and supplies the expected screen colours, so the two cannot drift apart.
    if (y < 100) {
        return x < 150 ? kRed : kGreen;
    }
    return x < 150 ? kBlue : kYellow;
}

TEST_F(TextureTest, PictureOf300By200ShowsWholeAlsoWhenResampledIntoAPowerOfTwoTexture) {
    skarn::test::TempDir folder;
    const auto path = folder.Path() / "picture.bmp";
    ASSERT_TRUE(skarn::test::WriteBitmap(path, 300, 200, Quarters));
    for (const bool powerOfTwo : {false, true}) {
        CGraphics::SetPowerOfTwoTextures(powerOfTwo);
        CTexture* texture = CTexture::CreateFromFile(path.c_str(), 0xFFFFFFFF, false);
        ASSERT_TRUE(texture->IsLoaded());
        // With the setting on, each side grows to the next power of two, 300 to 512 and 200 to
        // 256, while the image size stays that of the file.
        EXPECT_EQ(texture->GetWidth(), powerOfTwo ? 512 : 300);
        EXPECT_EQ(texture->GetHeight(), powerOfTwo ? 256 : 200);
        EXPECT_EQ(texture->GetImageWidth(), 300);
        // Texture coordinates are scaled by the picture's width, not the texture's. With 1/512 a
        // source rectangle of 300 would show only about three fifths of the resampled picture.
        EXPECT_FLOAT_EQ(texture->GetUScale(), 1.0f / 300.0f);
        CGraphics::ClearTarget(0xFF000000);
        CGraphics::SetClientStartState();
        texture->Draw(Rect{0, 0, 300, 200}, 0.0f, Rect{0, 0, 300, 200}, 0xFFFFFFFF, kBlendAlpha);
        // The points sit near the outer corners and on both sides of each seam. Pixels 149 and 150
        // across, and 99 and 100 down, are left out because they touch a seam, where filtering
        // could mix two colours.
        const std::pair<int, int> points[] = {{1, 1},   {148, 98},  {151, 1},   {298, 98},
                                              {1, 101}, {148, 198}, {151, 101}, {298, 198}};
        for (const auto& [x, y] : points) {
            EXPECT_EQ(RgbAt(x, y), Quarters(x, y)) << x << "," << y << " power of two " << powerOfTwo;
        }
        // Just right of the 300 pixels drawn, the cleared black must remain.
        EXPECT_EQ(RgbAt(301, 100), 0u);
        texture->Release();
    }
    // The setting is static and would otherwise change the size of textures loaded by later tests.
    CGraphics::SetPowerOfTwoTextures(false);
}

TEST_F(TextureTest, MissingFileGivesAnUnloadedTextureWhoseCallsDoNothing) {
    // The count is compared with this starting value, so textures that already exist do not
    // matter.
    const int textures = CGraphics::Textures().GetCount();
    // The warning's wording follows the language, so English is chosen for the comparison and
    // Japanese set again afterwards.
    text::SetLanguage(text::Language::kEnglish);
    testing::internal::CaptureStderr();
    CTexture* texture = CTexture::CreateFromFile("img/no_such_picture.bmp", 0xFFFFFFFF, false);
    const std::string warning = testing::internal::GetCapturedStderr();
    text::SetLanguage(text::Language::kJapanese);
    // Searching backwards from position 0 makes this a test for a prefix. The reason after the
    // bracket is left open.
    EXPECT_EQ(warning.rfind("Could not read the data file img/no_such_picture.bmp (", 0), 0u) << warning;
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->IsLoaded());
    // A failed load still yields an object in the texture list, which the caller has to release
    // like any other.
    EXPECT_EQ(CGraphics::Textures().GetCount(), textures + 1);
    // A colour used by none of the calls below, so any drawing would show at (50, 50), which lies
    // inside the rectangle passed to Draw.
    CGraphics::ClearTarget(0xFF102030);
    texture->Fill(0xFFFFFFFF);
    texture->FillRect(Rect{0, 0, 10, 10}, 0xFFFFFFFF);
    texture->Update();
    texture->Draw(Rect{0, 0, 100, 100}, 0.0f, Rect{0, 0, 10, 10}, 0xFFFFFFFF, kBlendOpaque);
    EXPECT_EQ(texture->Lock(nullptr), nullptr);
    EXPECT_EQ(RgbAt(50, 50), 0x102030u);
    CSprite* sprite = CSprite::Create(1, 1, kBlendOpaque);
    sprite->SetTexture(texture, 0);
    EXPECT_EQ(sprite->GetTexture(0), nullptr) << "an unloaded texture is not bound";
    sprite->Release();
    EXPECT_EQ(texture->Release(), 0);
    EXPECT_EQ(CGraphics::Textures().GetCount(), textures);
}

TEST_F(TextureTest, DamagedPictureFilesGiveUnloadedTextures) {
    skarn::test::TempDir folder;
    const auto whole = folder.Path() / "whole.bmp";
    ASSERT_TRUE(skarn::test::WriteBitmap(whole, 64, 64, [](int, int) { return kRed; }));
    const auto size = std::filesystem::file_size(whole);
    // Three depths of damage: no data at all, a cut within the headers, which take at least 54
    // bytes in a common BMP, and complete headers followed by too few pixels.
    const std::pair<const char*, uintmax_t> damaged[] = {
        {"empty.bmp", 0}, {"header.bmp", 20}, {"cut.bmp", size / 2}};
    for (const auto& [name, length] : damaged) {
        const auto path = folder.Path() / name;
        // Each case starts from a fresh copy, because resizing destroys the file it works on.
        std::filesystem::copy_file(whole, path);
        std::filesystem::resize_file(path, length);
        CTexture* texture = CTexture::CreateFromFile(path.c_str(), 0xFFFFFFFF, false);
        EXPECT_FALSE(texture->IsLoaded()) << name;
        texture->Release();
    }
}

TEST_F(TextureTest, TextureDrawnOneToOneMapsEachTexelToOnePixel) {
    // A checkerboard blurs at once if a sample falls between texels.
    CTexture* texture = CTexture::Create(16, 16, true);
    uint32_t* pixels = texture->Lock(nullptr);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The locked texels are addressed as rows of exactly 16, without padding between them.
            pixels[y * 16 + x] = (x + y) % 2 == 0 ? 0xFFFFFFFF : 0xFF000000;
        }
    }
    texture->Unlock();
    texture->Update();
    CGraphics::SetClientStartState();
    CSprite* sprite = CSprite::Create(1, 1, kBlendAlpha);
    sprite->SetTexture(texture, 0);
    const Rect source{0, 0, 16, 16};
    // Target and source are both 16 by 16, so no scaling takes place. The odd position away from
    // the origin would expose an offset that depends on where the sprite is drawn.
    sprite->DrawRect(Rect{101, 37, 117, 53}, 0.0f, &source, 0xFFFFFFFF, 1);
    sprite->Render();
    const std::vector<uint32_t> drawn = CGraphics::ReadPixels(Rect{101, 37, 117, 53});
    // The loop below indexes up to 255, so a short result has to end the test here.
    ASSERT_EQ(drawn.size(), 256u);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(drawn[static_cast<size_t>(y * 16 + x)] & 0xFFFFFF, (x + y) % 2 == 0 ? kWhite : 0u)
                << x << "," << y;
        }
    }
    sprite->Release();
    texture->Release();
}

TEST_F(TextureTest, UpdateRectUploadsOnlyTheRectangleClippedToTheTexture) {
    CTexture* texture = CTexture::Create(16, 16, true);
    texture->Fill(0xFFFF0000);
    texture->Update();
    // Red has been uploaded and green exists only in memory, so every green pixel on screen marks
    // a texel that UpdateRect sent.
    texture->Fill(0xFF00FF00);
    texture->UpdateRect(Rect{4, 2, 9, 5});
    // Partly and wholly outside: only the part inside the texture is read and sent.
    texture->UpdateRect(Rect{14, 14, 40, 40});
    texture->UpdateRect(Rect{-8, -8, -1, -1});
    CGraphics::SetClientStartState();
    CSprite* sprite = CSprite::Create(1, 1, kBlendOpaque);
    sprite->SetTexture(texture, 0);
    const Rect source{0, 0, 16, 16};
    sprite->DrawRect(Rect{0, 0, 16, 16}, 0.0f, &source, 0xFFFFFFFF, 1);
    sprite->Render();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The first rectangle covers columns 4 to 8 and rows 2 to 4, the second shrinks to the
            // 2 by 2 corner, and the third adds nothing.
            const bool updated = (x >= 4 && x < 9 && y >= 2 && y < 5) || (x >= 14 && y >= 14);
            EXPECT_EQ(RgbAt(x, y), updated ? kGreen : kRed) << x << "," << y;
        }
    }
    sprite->Release();
    texture->Release();
}

TEST_F(TextureTest, ScreenFormatIgnoresAlphaWhenDrawn) {
    CTexture* texture = CTexture::CreateScreenFormat(512, 512);
    ASSERT_TRUE(texture->IsLoaded());
    EXPECT_EQ(texture->GetFormat(), TextureFormat::kScreen);
    // Red with an alpha of 0 would vanish under kBlendAlpha if the format honoured its alpha.
    texture->Fill(0x00FF0000);
    texture->Update();
    CGraphics::SetClientStartState();
    // With the alpha test off, the result depends on how blending treats the texture's alpha.
    CGraphics::SetRenderState(RenderState::kAlphaTestEnable, 0);
    texture->Draw(Rect{0, 0, 64, 64}, 0.0f, Rect{0, 0, 512, 512}, 0xFFFFFFFF, kBlendAlpha);
    EXPECT_EQ(RgbAt(32, 32), kRed);
    texture->Release();
}

TEST(ResamplePicture, TakesTheNearestSourcePixelBySixteenDotSixteenSteps) {
    const uint32_t source[3] = {1, 2, 3};
    uint32_t wider[6] = {};
    // The step is half a source pixel. Positions 0, 0.5, 1, 1.5, 2 and 2.5 are cut down to 0, 0,
    // 1, 1, 2 and 2.
    ResamplePicture(source, 3, 1, wider, 6, 1);
    EXPECT_EQ(std::vector<uint32_t>(wider, wider + 6), (std::vector<uint32_t>{1, 1, 2, 2, 3, 3}));
    const uint32_t four[4] = {1, 2, 3, 4};
    uint32_t narrower[2] = {};
    // A step of two takes pixels 0 and 2. The skipped values are dropped, not averaged in.
    ResamplePicture(four, 4, 1, narrower, 2, 1);
    EXPECT_EQ(std::vector<uint32_t>(narrower, narrower + 2), (std::vector<uint32_t>{1, 3}));
    const uint32_t column[2] = {5, 6};
    uint32_t taller[5] = {};
    // The step is cut to 26214: row 2 stands at 52428, still below 65536, and row 3 at 78642 is
    // the first to reach the second source row.
    ResamplePicture(column, 1, 2, taller, 1, 5);
    // Steps of 2 × 65536 / 5: rows 0, 0, 0, 1, 1.
    EXPECT_EQ(std::vector<uint32_t>(taller, taller + 5), (std::vector<uint32_t>{5, 5, 5, 6, 6}));
}

}  // namespace

}  // namespace skarn::engine
