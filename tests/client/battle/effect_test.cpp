/*
 * Pins down how long effects last, what they play and draw, and what becomes of the units that
 * carry them. Effects advance by one step per Follow call, not by elapsed time, so the first tests
 * call Follow themselves and count. The later ones trigger effects through a unit and let Frame
 * drive them, which also covers the draw list and the release of destroyed units.
 */
#include <functional>
#include <memory>

#include "client/battle/effect.h"
#include "client/battle/unit_fleet.h"
#include "tests/client/battle/battle_fixture.h"

namespace skarn::client {

namespace {

class EffectTest : public BattleFixture {};

// Frames during which Follow reports the effect as running.
int Lifetime(CEffect& effect) {
    int frames = 0;
    // The call that reports the end is not counted: an explosion returns false 36 times and true
    // on the next call, giving 36. The cap of 1000 keeps an effect that never ends from hanging
    // the test.
    while (!effect.Follow(100, 100) && frames < 1000) {
        ++frames;
    }
    return frames;
}

TEST_F(EffectTest, Lifetimes) {
    const struct {
        const char* name;
        // Factories let one table hold effects of different types and give each case a fresh
        // object.
        std::function<std::unique_ptr<CEffect>()> make;
        int frames;
    } cases[] = {
        {"explosion", [] { return std::make_unique<CEfcBomb>(); }, 36},
        {"blast", [] { return std::make_unique<CEfcBomb3>(); }, 24},
        {"ecm", [] { return std::make_unique<CEfcECM>(); }, 30},
        {"shot", [] { return std::make_unique<CEfcLaser>(); }, 45},
        {"supply", [] { return std::make_unique<CEfcSupply>(); }, 30},
    };
    for (const auto& c : cases) {
        auto effect = c.make();
        EXPECT_TRUE(effect->Follow(0, 0)) << c.name;  // inactive until started
        effect->Start();
        EXPECT_EQ(Lifetime(*effect), c.frames) << c.name;
        // The second run must last as long as the first, which shows that Rewind and Start leave
        // nothing over from it.
        effect->Rewind();
        effect->Start();
        EXPECT_EQ(Lifetime(*effect), c.frames) << c.name << " again";
    }
}

TEST_F(EffectTest, ShotFiredAgainWhileShowingLasts30StepsLonger) {
    CEfcLaser shot;
    shot.Fire(0);
    for (int i = 0; i < 20; ++i) {
        shot.Follow(0, 0);
    }
    shot.Fire(1);
    // The second Fire sets the step back by 30, from 20 to -10. That leaves 55 steps until the end
    // at 45, so the shot lasts 20 + 55 = 75 in all.
    EXPECT_EQ(shot.Step(), -10);
    EXPECT_EQ(shot.Kind(), 1);
    EXPECT_EQ(20 + Lifetime(shot), 45 + 30);
    CEfcLaser early;
    early.Fire(0);
    for (int i = 0; i < 9; ++i) {
        early.Follow(0, 0);
    }
    early.Fire(0);
    // Fired again after only 9 steps, the shot gains nothing and ends after 45 as usual.
    EXPECT_EQ(9 + Lifetime(early), 45);
}

TEST_F(EffectTest, StartsPlayTheirSounds) {
    CEfcBomb explosion;
    CEfcECM ecm;
    CEfcBomb3 blast;
    CEfcSupply supply;
    explosion.Start();
    ecm.Start();
    blast.Blast(20);
    supply.Start();
    // Four effects start but three sounds are expected, in starting order: the supply effect is
    // silent.
    EXPECT_EQ(sounds.played,
              (std::vector<EffectSound>{EffectSound::kExplosion, EffectSound::kEcm, EffectSound::kBlast}));
}

TEST_F(EffectTest, ShapesFadeWithTheZoomAndAreCulledAroundTheView) {
    struct Case {
        const char* name;
        int zoom;
        int frames;  // Follow calls before drawing
        int x;
        bool drawn;
        bool ring;
        float inner;
        float outer;
        uint32_t colour;
    };
    // With a full radius of 120 over 24 steps, step 1 gives 120 / 24 = 5 and step 12 gives 60,
    // halved to 30 at zoom 2. The top byte of the colour falls with the steps and is divided by
    // the zoom: 0x7a is 122, and 122 / 4 is cut to 30, or 0x1e. The last two rows sit on either
    // side of the culling limit, 378 from the view centre at 256.
    const Case blasts[] = {
        {"blast zoom 1", 1, 1, 256, true, false, 0, 5, 0x7affb400},
        {"blast zoom 4", 4, 1, 256, true, false, 0, 1, 0x1effb400},
        {"blast halfway", 2, 12, 256, true, false, 0, 30, 0x20ffb400},
        {"blast at the edge", 1, 1, 256 + 378, true, false, 0, 5, 0x7affb400},
        {"blast beyond", 1, 1, 256 + 379, false, false, 0, 0, 0},
    };
    for (const Case& c : blasts) {
        battle().view.zoom = c.zoom;
        shapes.shapes.clear();
        CEfcBomb3 blast;
        blast.Blast(120);
        for (int i = 0; i < c.frames; ++i) {
            blast.Follow(c.x, 256);
        }
        blast.Draw();
        // This must be fatal, since the checks below read the first shape.
        ASSERT_EQ(shapes.shapes.size(), c.drawn ? 1u : 0u) << c.name;
        if (c.drawn) {
            EXPECT_EQ(shapes.shapes[0].outer, c.outer) << c.name;
            EXPECT_EQ(shapes.shapes[0].colour, c.colour) << c.name;
        }
    }
    // The ring flag also chooses the effect: rings are made by CEfcSupply, filled circles by
    // CEfcECM. A supply ring shrinks with the zoom, 5 and 16 becoming 2 and 8 at zoom 2, but its
    // colour keeps the same top byte.
    const Case others[] = {
        {"ecm zoom 1", 1, 1, 256, true, false, 0, 5, 0x9affff60},
        {"ecm zoom 4", 4, 15, 256, true, false, 0, 20, 0x14ffff60},
        {"ecm beyond", 1, 1, 256 - 419, false, false, 0, 0, 0},
        {"ecm at the edge", 1, 1, 256 - 418, true, false, 0, 5, 0x9affff60},
        {"supply growing", 1, 5, 256, true, true, 0, 5, 0x8060ff60},
        {"supply thinning", 1, 20, 256, true, true, 5, 16, 0x8060ff60},
        {"supply zoom 2", 2, 20, 256, true, true, 2, 8, 0x8060ff60},
        {"supply beyond", 1, 1, 256 + 281, false, true, 0, 0, 0},
    };
    for (const Case& c : others) {
        battle().view.zoom = c.zoom;
        shapes.shapes.clear();
        std::unique_ptr<CEffect> effect;
        if (c.ring) {
            effect = std::make_unique<CEfcSupply>();
        } else {
            effect = std::make_unique<CEfcECM>();
        }
        effect->Start();
        for (int i = 0; i < c.frames; ++i) {
            effect->Follow(c.x, 256);
        }
        effect->Draw();
        ASSERT_EQ(shapes.shapes.size(), c.drawn ? 1u : 0u) << c.name;
        if (c.drawn) {
            EXPECT_EQ(shapes.shapes[0].ring, c.ring) << c.name;
            EXPECT_EQ(shapes.shapes[0].inner, c.inner) << c.name;
            EXPECT_EQ(shapes.shapes[0].outer, c.outer) << c.name;
            EXPECT_EQ(shapes.shapes[0].colour, c.colour) << c.name;
        }
    }
}

TEST_F(EffectTest, EffectOfAnInactiveParticipantFreezesAndIsNotDrawn) {
    Enter(5);
    auto& fleet = static_cast<CUnitFleet&>(Place(5, 0, 200, 200));
    fleet.TriggerEffect('e', nullptr);
    Frame();
    ASSERT_EQ(battle().effectDrawList.size(), 1u);
    EXPECT_EQ(fleet.ecm.Step(), 1);
    // From here on frames must neither advance the effect nor list it for drawing: the step stays
    // at 1 after two more frames.
    Player(5).active = false;
    Frame();
    Frame();
    EXPECT_TRUE(battle().effectDrawList.empty());
    EXPECT_EQ(fleet.ecm.Step(), 1);
    shapes.shapes.clear();
    battle().DrawEffects();
    EXPECT_TRUE(shapes.shapes.empty());
}

TEST_F(EffectTest, DestroyedUnitExplodesWhenVisibleElseVanishes) {
    Enter(1);
    Enter(5);
    CUnit& mate = Place(1, 0, 200, 200);
    CUnit& hidden = Place(5, 0, 300, 300);
    EXPECT_EQ(mate.SetCount(0), 0);
    hidden.SetCount(0);
    // Only one explosion is heard, because the unit of participant 5 is not visible and is freed
    // at once.
    EXPECT_EQ(sounds.played, std::vector<EffectSound>{EffectSound::kExplosion});
    EXPECT_FALSE(hidden.exists);
    // The visible unit is no longer alive but still exists, since its slot is kept until the
    // explosion has run out.
    EXPECT_TRUE(mate.exists);
    EXPECT_FALSE(mate.alive);
    int frames = 0;
    while (mate.exists && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 37);  // 36 frames of explosion, freed on the next
}

TEST_F(EffectTest, MissileBlastsOnlyWhenVisible) {
    Enter(5);
    CUnit& missile = Place(5, 41, 200, 200);
    missile.TriggerEffect('b', nullptr);
    missile.visible = false;
    missile.TriggerEffect('m', nullptr);
    // One entry after two triggers: the first came while the missile was visible, and the second,
    // after visible was cleared, added nothing.
    EXPECT_EQ(sounds.played, std::vector<EffectSound>{EffectSound::kBlast});
}

}  // namespace

}  // namespace skarn::client
