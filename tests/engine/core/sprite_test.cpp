/*
 * Checks the sprite batch from staging to drawing. Draw calls turn rectangles or triangles into
 * vertices held by the batch, shifted by half a pixel and cut against an optional clip rectangle;
 * Render then draws what is staged and leaves it there until Reset. The staging tests and the
 * clipper tests inspect those vertices directly and need no device, while the rendering tests use
 * the offscreen fixture and read pixels back. Batches and textures are reference counted, and a
 * batch holds a reference to the texture bound to it, so the order of the Release calls matters in
 * several tests.
 */
#include "engine/sprite/sprite.h"

#include <gtest/gtest.h>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitive.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/triangle_clipper.h"
#include "tests/engine/core/offscreen_fixture.h"

namespace skarn::engine {

namespace {

// An empty source rectangle for batches that have a texture stage but no texture bound.
const Rect kNoSource{0, 0, 0, 0};

// Builds a white corner and leaves the other members as a new SpriteVertex has them. The
// interpolation test relies on u starting at 0.
SpriteVertex At(float x, float y) {
    SpriteVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.colour = 0xFFFFFFFF;
    return vertex;
}

// Staging needs no device: these run with none.
TEST(SpriteStaging, FifthQuadOfAFourQuadBatchIsDropped) {
    // Capacity is asked for in quads but counted in triangles, hence 8 for 4 quads.
    CSprite* sprite = CSprite::Create(4, 1, kBlendAlpha);
    EXPECT_EQ(sprite->GetCapacity(), 8);
    EXPECT_EQ(sprite->GetVertexSize(), 28);
    for (int quad = 0; quad < 5; ++quad) {
        // DrawRect returns 1 for the fifth quad too, so its result does not tell whether a quad
        // was staged; the triangle count does.
        EXPECT_EQ(sprite->DrawRect(Rect{quad * 10, 0, quad * 10 + 8, 8}, 0.0f, &kNoSource, 0xFFFFFFFF, 1), 1);
    }
    // Vertex 23 below is the last one of the fourth quad (3 * 6 + 5). A quad ends on its left-top
    // corner, so its x is that quad's left edge, 30, less the half pixel.
    EXPECT_EQ(sprite->GetTriangleCount(), 8);
    // The dropped quad left no vertex behind.
    EXPECT_FLOAT_EQ(sprite->GetVertex(23).x, 30.0f - 0.5f);
    sprite->Render();
    EXPECT_EQ(sprite->Reset(), 0);
    EXPECT_EQ(sprite->GetTriangleCount(), 0);
    sprite->Release();
}

TEST(SpriteStaging, VertexSizeFollowsTheStageCount) {
    for (int stages = 0; stages <= 4; ++stages) {
        CSprite* sprite = CSprite::Create(1, stages, kBlendAlpha);
        // Each stage adds one u and v pair of 8 bytes to a fixed 20, so four stages take 52.
        EXPECT_EQ(sprite->GetVertexSize(), 20 + 8 * stages);
        sprite->Release();
    }
}

TEST(SpriteStaging, DepthFromZeroTo65535IsAccepted) {
    // Both ends of the range are accepted. 65535.5 is refused although dividing it by 65536 would
    // still give a depth below 1.
    const std::pair<float, int> cases[] = {
        {0.0f, 1}, {65535.0f, 1}, {65535.5f, 0}, {-0.001f, 0}, {1000.0f, 1}};
    CSprite* sprite = CSprite::Create(16, 0, kBlendAlpha);
    for (const auto& [depth, accepted] : cases) {
        const int before = sprite->GetTriangleCount();
        EXPECT_EQ(sprite->DrawRect(Rect{0, 0, 8, 8}, depth, nullptr, 0xFFFFFFFF, 0), accepted) << depth;
        EXPECT_EQ(sprite->DrawRectRotated(Rect{0, 0, 8, 8}, depth, nullptr, 0xFFFFFFFF, 0, 4, 4, 0), accepted)
            << depth;
        // An accepted depth stages two quads, one plain and one rotated, which makes four
        // triangles; a refused one stages nothing.
        EXPECT_EQ(sprite->GetTriangleCount() - before, accepted * 4) << depth;
    }
    // Depth 0 filled vertices 0 to 11, so vertex 12 is the first one staged with depth 65535.
    EXPECT_FLOAT_EQ(sprite->GetVertex(12).z, 65535.0f / 65536.0f);
    sprite->Release();
}

TEST(SpriteStaging, QuadGetsTwoTrianglesWithThePixelCentreOffsetAndTextureCorners) {
    CTexture* texture = CTexture::Create(32, 16, true);
    CSprite* sprite = CSprite::Create(1, 1, kBlendAlpha);
    sprite->SetTexture(texture, 0);
    // The creator holds one reference and the batch takes its own.
    EXPECT_EQ(texture->GetReferenceCount(), 2);
    // The source covers half of the 32 × 16 texture each way, so u and v end at 0.5.
    const Rect source{0, 0, 16, 8};
    sprite->DrawRect(Rect{10, 20, 30, 40}, 256.0f, &source, 0x80FF0000, 1);
    ASSERT_EQ(sprite->GetTriangleCount(), 2);
    // Corners run left-top, right-top, right-bottom, then right-bottom, left-bottom, left-top. The
    // half-pixel shift applies to positions only, not to texture coordinates.
    const float expected[6][4] = {{9.5f, 19.5f, 0.0f, 0.0f},  {29.5f, 19.5f, 0.5f, 0.0f},
                                  {29.5f, 39.5f, 0.5f, 0.5f}, {29.5f, 39.5f, 0.5f, 0.5f},
                                  {9.5f, 39.5f, 0.0f, 0.5f},  {9.5f, 19.5f, 0.0f, 0.0f}};
    for (int i = 0; i < 6; ++i) {
        const SpriteVertex vertex = sprite->GetVertex(i);
        EXPECT_FLOAT_EQ(vertex.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(vertex.y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(vertex.u[0], expected[i][2]) << i;
        EXPECT_FLOAT_EQ(vertex.v[0], expected[i][3]) << i;
        EXPECT_FLOAT_EQ(vertex.z, 256.0f / 65536.0f);
        EXPECT_EQ(vertex.colour, 0x80FF0000u);
    }
    sprite->Release();
    EXPECT_EQ(texture->GetReferenceCount(), 1);
    texture->Release();
}

TEST(SpriteStaging, BindingTheSameTextureAgainKeepsItAlive) {
    CTexture* texture = CTexture::Create(4, 4, true);
    CSprite* sprite = CSprite::Create(1, 1, kBlendAlpha);
    sprite->SetTexture(texture, 0);
    texture->Release();
    // The batch now holds the only reference. Dropping the old texture before taking the new one
    // would destroy it here, as both are the same object.
    sprite->SetTexture(texture, 0);
    ASSERT_EQ(sprite->GetTexture(0), texture);
    EXPECT_EQ(texture->GetReferenceCount(), 1);
    EXPECT_TRUE(texture->IsLoaded());
    // This gives up the last reference, so the texture pointer must not be used afterwards.
    sprite->SetTexture(nullptr, 0);
    EXPECT_EQ(sprite->GetTexture(0), nullptr);
    sprite->Release();
}

TEST(SpriteStaging, QuadOutsideTheClipAddsNothingAndACrossingQuadIsCut) {
    CSprite* sprite = CSprite::Create(8, 0, kBlendAlpha);
    // The other three edges lie far away, so only x = 10 cuts. With a left or top edge at 0, the
    // half-pixel shift to -0.5 would cause extra cuts.
    const Rect clip{-100, -100, 10, 100};
    sprite->SetClip(&clip);
    // A quad that is clipped away entirely still counts as a success; 0 is not returned for it.
    EXPECT_EQ(sprite->DrawRect(Rect{20, 0, 40, 20}, 0.0f, nullptr, 0xFFFFFFFF, 0), 1);
    EXPECT_EQ(sprite->GetTriangleCount(), 0);
    // The upper triangle keeps a triangle, the lower one a quadrilateral: three pieces.
    sprite->DrawRect(Rect{0, 0, 20, 20}, 0.0f, nullptr, 0xFFFFFFFF, 0);
    EXPECT_EQ(sprite->GetTriangleCount(), 3);
    for (int i = 0; i < 9; ++i) {
        EXPECT_LE(sprite->GetVertex(i).x, 10.0f) << i;
    }
    // Off again: the whole quad.
    sprite->SetClip(nullptr);
    sprite->DrawRect(Rect{20, 0, 40, 20}, 0.0f, nullptr, 0xFFFFFFFF, 0);
    EXPECT_EQ(sprite->GetTriangleCount(), 5);
    sprite->Release();
}

TEST(SpriteStaging, ClippedCornersInterpolatePositionTextureAndColour) {
    CSprite* sprite = CSprite::Create(2, 1, kBlendAlpha);
    const Rect clip{0, 0, 50, 100};
    sprite->SetClip(&clip);
    // The extra 0.5 cancels the half-pixel shift in AddTriangle, so the staged corners fall on 0
    // and 100 and the cut lands exactly halfway.
    SpriteVertex left = At(0.5f, 0.5f);
    SpriteVertex right = At(100.5f, 0.5f);
    SpriteVertex bottom = At(0.5f, 100.5f);
    left.colour = 0xFF000000;
    right.colour = 0xFFC8C8C8;
    right.u[0] = 1.0f;
    EXPECT_EQ(sprite->AddTriangle(left, right, bottom, 0.0f), 1);
    // Cut at x = 50, halfway along the top side.
    bool found = false;
    for (int i = 0; i < sprite->GetTriangleCount() * 3; ++i) {
        const SpriteVertex vertex = sprite->GetVertex(i);
        if (vertex.x == 50.0f && vertex.y == 0.0f) {
            found = true;
            EXPECT_FLOAT_EQ(vertex.u[0], 0.5f);
            // Each channel is halfway from 0x00 to 0xC8, that is 100 or 0x64, while alpha is 0xFF
            // at both ends and stays so.
            EXPECT_EQ(vertex.colour, 0xFF646464u);
        }
    }
    EXPECT_TRUE(found);
    sprite->Release();
}

// Triangles the clipper gives back whole or drops whole, and ones around the clip that it must cut
// although no edge has all three corners inside.
TEST(TriangleClipper, WholeEmptyAndEnclosingTriangles) {
    const Rect clip{0, 0, 10, 10};
    struct Case {
        const char* name;
        SpriteVertex a, b, c;
        int corners;
    };
    // A triangle around the clip yields the clip's own four corners. In the last case the three
    // sides cut off both upper corners and the bottom, leaving (0, 2), (2, 0), (8, 0), (10, 2),
    // (10, 6) and (0, 6).
    const Case cases[] = {
        {"inside", At(1, 1), At(9, 1), At(1, 9), 3},
        {"corners on the edges", At(0, 0), At(10, 0), At(10, 10), 3},
        {"beyond the right edge", At(11, 0), At(20, 0), At(11, 10), 0},
        {"beyond the bottom edge", At(0, 11), At(10, 11), At(0, 20), 0},
        {"around the clip", At(-20, -20), At(60, -20), At(-20, 60), 4},
        {"corners beyond different edges", At(-4, 6), At(5, -3), At(14, 6), 6},
    };
    for (const Case& test : cases) {
        const ClippedPolygon polygon = ClipTriangle(test.a, test.b, test.c, clip);
        EXPECT_EQ(polygon.count, test.corners) << test.name;
        for (int i = 0; i < polygon.count; ++i) {
            EXPECT_GE(polygon.vertices[i].x, 0.0f) << test.name;
            EXPECT_LE(polygon.vertices[i].x, 10.0f) << test.name;
            EXPECT_GE(polygon.vertices[i].y, 0.0f) << test.name;
            EXPECT_LE(polygon.vertices[i].y, 10.0f) << test.name;
        }
    }
    // The order of the corners fixes the winding, and culling drops quads that wind the other way.
    const ClippedPolygon whole = ClipTriangle(At(1, 1), At(9, 1), At(1, 9), clip);
    EXPECT_EQ(whole.vertices[1].x, 9.0f) << "a triangle inside keeps its corners in order";
}

TEST(SpriteStaging, PiecesThatWouldFillTheRemainingCapacityAreDroppedWhole) {
    const Rect clip{-100, -100, 10, 100};
    const SpriteVertex inside[3] = {At(0, 0), At(5, 0), At(5, 5)};
    // After the offset this triangle crosses x = 10 as a quadrilateral: two pieces.
    const SpriteVertex crossing[3] = {At(20, 20), At(0, 20), At(0, 0)};
    // Two quads give room for four triangles.
    CSprite* sprite = CSprite::Create(2, 0, kBlendAlpha);
    sprite->SetClip(&clip);
    sprite->AddTriangle(inside[0], inside[1], inside[2], 0.0f);
    sprite->AddTriangle(inside[0], inside[1], inside[2], 0.0f);
    EXPECT_EQ(sprite->GetTriangleCount(), 2);
    // Two triangles are staged and the cut adds two more, which would reach the capacity of 4.
    // With a clip set the total must stay below it, so neither piece is staged. AddTriangle
    // reports the drop with 0, unlike DrawRect.
    EXPECT_EQ(sprite->AddTriangle(crossing[0], crossing[1], crossing[2], 0.0f), 0);
    EXPECT_EQ(sprite->GetTriangleCount(), 2);
    EXPECT_EQ(sprite->AddTriangle(inside[0], inside[1], inside[2], 0.0f), 1);
    EXPECT_EQ(sprite->GetTriangleCount(), 3);
    EXPECT_EQ(sprite->AddTriangle(inside[0], inside[1], inside[2], 0.0f), 0) << "the last slot stays free";
    // Without clipping the last slot is used.
    sprite->SetClip(nullptr);
    EXPECT_EQ(sprite->AddTriangle(inside[0], inside[1], inside[2], 0.0f), 1);
    EXPECT_EQ(sprite->GetTriangleCount(), 4);
    EXPECT_EQ(sprite->AddTriangle(inside[0], inside[1], inside[2], 0.0f), 0);
    sprite->Release();
}

TEST(SpriteStaging, QuarterTurnTurnsTheQuadClockwiseOnScreenAboutItsCentre) {
    CSprite* sprite = CSprite::Create(1, 1, kBlendAlpha);
    // 40 × 20 about its centre (120, 110).
    sprite->DrawRectRotated(Rect{100, 100, 140, 120}, 0.0f, &kNoSource, 0xFFFFFFFF, 16384, 20, 10, 1);
    ASSERT_EQ(sprite->GetTriangleCount(), 2);
    // Left-top goes to the upper right, right-top to the lower right, right-bottom to the lower left.
    const float expected[3][2] = {{130.0f, 90.0f}, {130.0f, 130.0f}, {110.0f, 130.0f}};
    // The angle 16384 is a quarter turn, so 65536 units make a full one, and the arguments 20 and
    // 10 are the pivot measured from the rectangle's left-top. An offset (x, y) from the pivot
    // becomes (-y, x): left-top (-20, -10) turns into (10, -20), which is (130, 90).
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(sprite->GetVertex(i).x, expected[i][0] - 0.5f, 1e-3f) << i;
        EXPECT_NEAR(sprite->GetVertex(i).y, expected[i][1] - 0.5f, 1e-3f) << i;
    }
    // Vertex 4 is the left-bottom corner: its offset (-20, 10) becomes (-10, -20).
    EXPECT_NEAR(sprite->GetVertex(4).x, 110.0f - 0.5f, 1e-3f);
    EXPECT_NEAR(sprite->GetVertex(4).y, 90.0f - 0.5f, 1e-3f);
    sprite->Release();
}

TEST(SpriteStaging, RenderWithoutADeviceDoesNothing) {
    CSprite* sprite = CSprite::Create(1, 0, kBlendAlpha);
    sprite->DrawRect(Rect{0, 0, 4, 4}, 0.0f, nullptr, 0xFFFFFFFF, 0);
    // These checks hold only while no device is up. The count after the block holds either way,
    // since Render does not empty the batch.
    if (!CGraphics::IsDeviceReady()) {
        EXPECT_FALSE(sprite->HasDeviceBuffer());
        sprite->Render();
        EXPECT_EQ(sprite->GetRenderedTriangleCount(), 0);
    }
    EXPECT_EQ(sprite->GetTriangleCount(), 2);
    sprite->Release();
}

using SpriteRenderTest = skarn::test::OffscreenEngineTest;

TEST_F(SpriteRenderTest, RenderingTwiceWithoutResetDrawsTwice) {
    CSprite* sprite = CSprite::Create(1, 0, kBlendAdditive);
    sprite->DrawRect(Rect{10, 10, 30, 30}, 0.0f, nullptr, 0xFF302010, 0);
    sprite->Render();
    EXPECT_EQ(RgbAt(20, 20), 0x302010u);
    sprite->Render();
    // The additive mode adds the same colour a second time, so each channel doubles.
    EXPECT_EQ(RgbAt(20, 20), 0x604020u);
    // The count adds up over calls: two triangles in each of two renders.
    EXPECT_EQ(sprite->GetRenderedTriangleCount(), 4);
    sprite->Release();
}

TEST_F(SpriteRenderTest, RotatedQuadCoversTheTurnedArea) {
    CSprite* sprite = CSprite::Create(1, 0, kBlendOpaque);
    sprite->DrawRectRotated(Rect{100, 100, 140, 120}, 0.0f, nullptr, 0xFFFFFFFF, 16384, 20, 10, 0);
    sprite->Render();
    // After the turn the quad covers columns 110 to 130 and rows 90 to 130, where it used to cover
    // 100 to 140 by 100 to 120.
    EXPECT_EQ(RgbAt(120, 93), 0xFFFFFFu) << "upper part of the standing rectangle";
    EXPECT_EQ(RgbAt(120, 127), 0xFFFFFFu);
    EXPECT_EQ(RgbAt(103, 110), 0u) << "the lying rectangle's left end is gone";
    EXPECT_EQ(RgbAt(137, 110), 0u);
    sprite->Release();
}

TEST_F(SpriteRenderTest, ClipRectangleLimitsWhatIsDrawn) {
    CSprite* sprite = CSprite::Create(4, 0, kBlendOpaque);
    const Rect clip{0, 0, 15, 600};
    sprite->SetClip(&clip);
    sprite->DrawRect(Rect{0, 0, 30, 10}, 0.0f, nullptr, 0xFFFFFFFF, 0);
    sprite->Render();
    // The clip's right edge is exclusive: column 14 is the last one lit, although the quad itself
    // reaches 30.
    EXPECT_EQ(RgbAt(14, 5), 0xFFFFFFu);
    EXPECT_EQ(RgbAt(15, 5), 0u);
    sprite->Release();
}

TEST_F(SpriteRenderTest, ReleasingTheListsAtShutdownReleasesTheBatchesAndTheirTextures) {
    // The list is shared by the whole process, so the test compares against the count it started
    // with instead of assuming an empty list.
    const int batches = CGraphics::SpriteBatches().GetCount();
    CTexture* texture = CTexture::Create(4, 4, true);
    CSprite* sprite = CSprite::Create(1, 1, kBlendAlpha);
    sprite->SetTexture(texture, 0);
    EXPECT_EQ(CGraphics::SpriteBatches().GetHead(), sprite) << "batches go in at the head";
    EXPECT_EQ(CGraphics::SpriteBatches().GetCount(), batches + 1);
    // The third reference, next to the creator's and the batch's. It keeps the texture readable
    // after the batch lets go, and the two Release calls below match it and the creator's.
    texture->AddRef();
    sprite->Release();
    EXPECT_EQ(texture->GetReferenceCount(), 2);
    texture->Release();
    texture->Release();
    EXPECT_EQ(CGraphics::SpriteBatches().GetCount(), batches);
}

}  // namespace

}  // namespace skarn::engine
