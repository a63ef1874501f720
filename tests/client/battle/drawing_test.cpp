/*
 * Checks which quads and labels units hand to the recorders at zoom 1 and zoom 2. A test places a
 * unit, calls its Draw directly and compares the recorders with the row of kZoomCases for the
 * current zoom. Minimap markers are written into the tests instead, because they are the same at
 * both zooms. The recorders only ever append, so a test that draws several times empties them in
 * between.
 */
#include "client/battle/unit_fleet.h"
#include "client/battle/unit_missile.h"
#include "tests/client/battle/battle_fixture.h"

namespace skarn::client {

namespace {

// The angle and pivot count only when rotated is set; for a plain quad they are filled with 0 and
// not compared.
struct ExpectedQuad {
    Rect destination;
    Rect source;
    bool rotated;
    int angle;
    int pivotX;
    int pivotY;
};

// Order matters: quad i is compared with expectation i. Every quad must carry the colour
// 0xffffffff, while depth is not compared, so a test that cares about depth checks it separately.
void ExpectQuads(const RecordingQuadBatch& batch, const std::vector<ExpectedQuad>& expected,
                 const char* what) {
    // A fatal check on the size keeps the loop from reading past the end of the recorded quads.
    ASSERT_EQ(batch.quads.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        const RecordedQuad& q = batch.quads[i];
        const ExpectedQuad& e = expected[i];
        // As a vector of four ints, a rectangle can be compared and printed by a single assertion.
        const auto rect = [](const Rect& r) { return std::vector<int>{r.left, r.top, r.right, r.bottom}; };
        EXPECT_EQ(rect(q.destination), rect(e.destination)) << what << " " << i;
        EXPECT_EQ(rect(q.source), rect(e.source)) << what << " " << i;
        EXPECT_EQ(q.rotated, e.rotated) << what << " " << i;
        EXPECT_EQ(q.colour, 0xffffffffu) << what;
        if (e.rotated) {
            EXPECT_EQ(q.angle, e.angle) << what << " " << i;
            EXPECT_EQ(q.pivotX, e.pivotX) << what << " " << i;
            EXPECT_EQ(q.pivotY, e.pivotY) << what << " " << i;
        }
    }
}

// Names and digits share one list in drawing order. A name is recorded with its cell and empty
// text, digits with cell -1 and their text, so comparing all four fields also tells the two kinds
// apart.
void ExpectLabels(const RecordingLabels& labels, const std::vector<RecordedLabel>& expected,
                  const char* what) {
    ASSERT_EQ(labels.drawn.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(labels.drawn[i].cell, expected[i].cell) << what << " " << i;
        EXPECT_EQ(labels.drawn[i].x, expected[i].x) << what << " " << i;
        EXPECT_EQ(labels.drawn[i].y, expected[i].y) << what << " " << i;
        EXPECT_EQ(labels.drawn[i].text, expected[i].text) << what << " " << i;
    }
}

// The expected drawing at one zoom.
struct ZoomCase {
    int zoom;
    ExpectedQuad fleet;
    std::vector<RecordedLabel> fleetLabels;
    ExpectedQuad base;
    RecordedLabel baseLabel;
    ExpectedQuad missile;
    RecordedLabel missileLabel;
    ExpectedQuad bomb;
    ExpectedQuad ownSearcher;
    ExpectedQuad otherSearcher;
    ExpectedQuad sightDisc;
    std::vector<ExpectedQuad> dashes;
    ExpectedQuad explosion;
};

// Unit quads are centred on world / zoom + 2: a fleet at x 400 has its centre at 402 for zoom 1
// and at 202 for zoom 2, and its width of 48 shrinks to 24. The sight disc lacks the 2 and is
// centred on 400 and 200. Label text does not shrink: the digits start 24 left of the fleet's
// centre and 9 below the name at both zooms. In "( 3)  123" the 3 is slot 2 counted from one, and
// the strength is padded to five characters.
const ZoomCase kZoomCases[] = {
    {1,
     {{378, 282, 426, 322}, {48, 0, 96, 40}, true, 1000, 24, 20},
     {{5, 402, 318, ""}, {-1, 378, 327, "( 3)  123"}},
     {{438, 338, 566, 466}, {128, 64, 192, 128}, false, 0, 0, 0},
     {-1, 489, 466, " 4321"},
     {{290, 194, 314, 210}, {64, 40, 88, 56}, true, 2000, 10, 8},
     {-1, 284, 218, "   77"},
     {{298, 198, 306, 206}, {8, 40, 16, 48}, false, 0, 0, 0},
     {{98, 98, 106, 106}, {32, 40, 40, 48}, false, 0, 0, 0},
     {{98, 98, 106, 106}, {8, 40, 16, 48}, false, 0, 0, 0},
     {{272, 172, 528, 428}, {0, 0, 256, 256}, false, 0, 0, 0},
     {{{95, 98, 111, 106}, {0, 56, 16, 64}, true, 0, 8, 4},
      {{125, 98, 141, 106}, {0, 56, 16, 64}, true, 0, 8, 4},
      {{155, 98, 171, 106}, {0, 56, 16, 64}, true, 0, 8, 4}},
     {{386, 286, 418, 318}, {0, 128, 32, 160}, false, 0, 0, 0}},
    {2,
     {{190, 142, 214, 162}, {48, 0, 96, 40}, true, 1000, 12, 10},
     {{5, 202, 160, ""}, {-1, 178, 169, "( 3)  123"}},
     {{220, 170, 284, 234}, {128, 64, 192, 128}, false, 0, 0, 0},
     {-1, 239, 234, " 4321"},
     {{146, 98, 158, 106}, {64, 40, 88, 56}, true, 2000, 5, 4},
     {-1, 134, 110, "   77"},
     {{150, 100, 154, 104}, {8, 40, 16, 48}, false, 0, 0, 0},
     {{50, 50, 54, 54}, {32, 40, 40, 48}, false, 0, 0, 0},
     {{50, 50, 54, 54}, {8, 40, 16, 48}, false, 0, 0, 0},
     {{136, 86, 264, 214}, {0, 0, 256, 256}, false, 0, 0, 0},
     {{{48, 50, 56, 54}, {0, 56, 16, 64}, true, 0, 4, 2},
      {{63, 50, 71, 54}, {0, 56, 16, 64}, true, 0, 4, 2},
      {{78, 50, 86, 54}, {0, 56, 16, 64}, true, 0, 4, 2}},
     {{194, 144, 210, 160}, {0, 128, 32, 160}, false, 0, 0, 0}},
};

class DrawingTest : public BattleFixture, public ::testing::WithParamInterface<ZoomCase> {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        Enter(0);
        Enter(5);
        // This must follow the base SetUp, where StartBattle resets the view, and precede any
        // Place, which computes the screen position from the zoom.
        battle().view.zoom = GetParam().zoom;
    }
    void Clear() {
        units.quads.clear();
        minimap.quads.clear();
        sight.quads.clear();
        labels.drawn.clear();
    }
};

TEST_P(DrawingTest, FleetWithLabelsAndMinimapMarker) {
    CUnit& fleet = Place(5, 2, 400, 300, 1000, 123);
    fleet.visible = true;
    fleet.Draw(5, 2);
    ExpectQuads(units, {GetParam().fleet}, "fleet");
    ExpectLabels(labels, GetParam().fleetLabels, "fleet labels");
    // The marker's left edge is 635 + x / 20 and its top 290 + y / 20, so (400, 300) gives 655 and
    // 305. The zoom plays no part.
    ExpectQuads(minimap, {{{655, 305, 663, 312}, {8, 48, 16, 55}, true, 1000, 2, 3}}, "marker");
    Clear();
    // Clearing visible removes the name, digits and marker, yet the fleet's own quad is still
    // expected.
    fleet.visible = false;
    fleet.Draw(5, 2);
    ExpectQuads(units, {GetParam().fleet}, "hidden fleet");
    EXPECT_TRUE(labels.drawn.empty());
    EXPECT_TRUE(minimap.quads.empty());
}

TEST_P(DrawingTest, OwnFleetOffScreenStillHasItsMarker) {
    // Even at zoom 2 the y of 2000 lands at 1002 on the screen, so the unit quad is left out while
    // the marker, at 635 + 50 and 290 + 100, is still drawn.
    Place(0, 0, 1000, 2000, 0).Draw(0, 0);
    EXPECT_TRUE(units.quads.empty());
    ExpectQuads(minimap, {{{685, 390, 693, 397}, {32, 48, 40, 55}, true, 0, 2, 3}}, "own marker");
}

TEST_P(DrawingTest, BaseWithItsStrength) {
    battle().bases->SpawnUnit(2, 4321);
    Place(20, 2, 500, 400, 0, 4321).Draw(20, 2);
    ExpectQuads(units, {GetParam().base}, "base");
    ExpectLabels(labels, {GetParam().baseLabel}, "base label");
}

TEST_P(DrawingTest, MissileAndBomb) {
    CUnit& missile = Place(5, 41, 300, 200, 2000, 77);
    missile.Draw(5, 41);
    ExpectQuads(units, {GetParam().missile}, "missile");
    ExpectLabels(labels, {GetParam().missileLabel}, "missile label");
    Clear();
    // The cast is unchecked and relies on slot 42 holding a CUnitMissile, as it is needed to reach
    // straight. With that flag set the quad becomes a small square without rotation.
    auto& bomb = static_cast<CUnitMissile&>(Place(5, 42, 300, 200, 0, 77));
    bomb.straight = true;
    bomb.Draw(5, 42);
    ExpectQuads(units, {GetParam().bomb}, "bomb");
}

TEST_P(DrawingTest, SearchersOwnAndOthers) {
    Place(0, 20, 100, 100).Draw(0, 20);
    ExpectQuads(units, {GetParam().ownSearcher}, "own searcher");
    Clear();
    CUnit& other = Place(5, 21, 100, 100);
    other.Draw(5, 21);
    // Own and other searchers differ only in the source column, 32 against 8; the destination is
    // the same.
    ExpectQuads(units, {GetParam().otherSearcher}, "other searcher");
    Clear();
    // Unlike a fleet, a searcher that is not visible draws no quad at all.
    other.visible = false;
    other.Draw(5, 21);
    EXPECT_TRUE(units.quads.empty());
}

TEST_P(DrawingTest, SightDisc) {
    Place(0, 0, 400, 300).DrawSightCircle();
    ExpectQuads(sight, {GetParam().sightDisc}, "sight disc");
    EXPECT_EQ(sight.quads[0].depth, 0.0f);
}

TEST_P(DrawingTest, ShotDashesRunFromTheFleetToItsTarget) {
    CUnit& own = Place(0, 0, 100, 100);
    CUnit& target = Place(5, 0, 190, 100);
    target.visible = true;
    own.TriggerEffect('l', &target);
    // One frame moves the shot on by a single step, which the expected dash positions assume.
    Frame();
    Clear();
    own.Draw(0, 0);
    // The fleet's own quad comes first and the dashes follow. The 90 units to the target are split
    // into three, so at zoom 1 the dash centres lie at 103, 133 and 163, the first one pixel past
    // the fleet's centre at 102. At zoom 2 the spacing is 15.
    std::vector<ExpectedQuad> expected = {
        {CentredRect(own.screenX, own.screenY, 48 / GetParam().zoom, 40 / GetParam().zoom),
         {0, 0, 48, 40},
         true,
         0,
         24 / GetParam().zoom,
         20 / GetParam().zoom}};
    for (const ExpectedQuad& dash : GetParam().dashes) {
        expected.push_back(dash);
    }
    ExpectQuads(units, expected, "shot");
}

TEST_P(DrawingTest, DestroyedUnitShowsOnlyItsExplosion) {
    Enter(1);
    CUnit& fleet = Place(1, 0, 400, 300);
    // A count of 0 destroys the unit but leaves it in place while its explosion runs, so Draw
    // still has something to show.
    fleet.SetCount(0);
    Frame();
    Clear();
    fleet.Draw(1, 0);
    ExpectQuads(units, {GetParam().explosion}, "explosion");
    EXPECT_TRUE(minimap.quads.empty());
    EXPECT_TRUE(labels.drawn.empty());
}

// Each test runs once per row, and the suffix Zoom1 or Zoom2 in its name tells which row failed.
INSTANTIATE_TEST_SUITE_P(Zoom, DrawingTest, ::testing::ValuesIn(kZoomCases),
                         [](const auto& info) { return "Zoom" + std::to_string(info.param.zoom); });

}  // namespace

}  // namespace skarn::client
