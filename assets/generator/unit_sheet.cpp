/*
 * Paints the sheet of battle sprites: a set for each team, the player's own searcher and marker,
 * the explosion frames and the shot dashes. Each picture function draws into a small Layer of its
 * own, with coordinates that start at 0,0, and Place then draws that into its rectangle of the
 * sheet. Within a picture later shapes cover earlier ones, so the order of the calls decides what
 * is seen.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "assets/generator/pictures.h"
#include "assets/generator/random.h"
#include "assets/generator/style.h"

namespace skarn::assets {

namespace {

namespace layout = sheet::unit;
using namespace style;

constexpr float kPi = std::numbers::pi_v<float>;

// Both points have x 0, so the shade depends on y alone; top and bottom are rows of the sprite
// being painted.
Paint VerticalShade(float top, float bottom, Colour light, Colour dark) {
    return LinearGradient({0.0f, top}, {0.0f, bottom}, light, dark);
}

// A cruiser seen from above, nose along +x, wings and bridge in the team's colour.
Layer Fleet(int team) {
    Layer sprite(layout::kFleetWidth, layout::kFleetHeight);
    const Colour accent = Team(team);
    // One shade spans both wings, so the upper wing comes out lighter than the lower. The ship's
    // shapes are mirrored about row 20: a point at y has its twin at 40 - y, such as 4.5 and 35.5,
    // and a change to one side needs the same on the other.
    const Paint wingPaint = VerticalShade(4.0f, 36.0f, kHullMid, kHullDark);
    sprite.FillPolygon({{27, 15}, {17, 4.5f}, {9.5f, 4.5f}, {11, 15}}, wingPaint);
    sprite.FillPolygon({{27, 25}, {17, 35.5f}, {9.5f, 35.5f}, {11, 25}}, wingPaint);
    sprite.FillPolygon({{17, 4.5f}, {9.5f, 4.5f}, {10.5f, 8}, {19.5f, 7.5f}}, Solid(accent));
    sprite.FillPolygon({{17, 35.5f}, {9.5f, 35.5f}, {10.5f, 32}, {19.5f, 32.5f}}, Solid(accent));
    const std::vector<Point> hull = {{46, 20},   {36, 15},   {22, 12.5f}, {9, 13.5f}, {4, 16.5f},
                                     {4, 23.5f}, {9, 26.5f}, {22, 27.5f}, {36, 25}};
    // Painted after the wings, whose roots at rows 15 and 25 lie inside the hull and are hidden by
    // it.
    sprite.FillPolygon(hull, VerticalShade(12.0f, 28.0f, kHullLight, kHullDark));
    // Plating seams and a spine.
    sprite.Line({12, 20}, {40, 20}, 1.0f, Solid(kHullDark.Scaled(0.8f)));
    sprite.Line({18, 14.5f}, {18, 25.5f}, 1.0f, Solid(kHullDark));
    sprite.Line({30, 15}, {30, 25}, 1.0f, Solid(kHullDark));
    sprite.FillEllipse(25.0f, 20.0f, 4.5f, 3.2f, Solid(accent.Scaled(0.75f)));
    sprite.FillEllipse(25.5f, 19.2f, 2.6f, 1.6f, Solid(accent.Scaled(1.25f)));
    sprite.FillPolygon({{46, 20}, {41, 17.5f}, {41, 22.5f}}, Solid(accent));
    // Engines.
    for (const float y : {17.0f, 23.0f}) {
        sprite.FillEllipse(3.0f, y, 2.5f, 2.0f, Solid(kFlame));
        sprite.FillEllipse(3.2f, y, 1.4f, 1.1f, Solid(kFlameCore));
    }
    // Comes last so that it works on the whole silhouette, engine flames included.
    AddOutline(sprite, kOutline);
    return sprite;
}

// A ring station with four spokes, lit in the team's colour.
Layer Base(int team) {
    constexpr float kCentre = layout::kBaseSize / 2.0f;
    Layer sprite(layout::kBaseSize, layout::kBaseSize);
    const Colour accent = Team(team);
    const Paint metal = LinearGradient({8, 8}, {56, 56}, kHullLight, kHullDark);
    for (int spoke = 0; spoke < 4; ++spoke) {
        // The spokes stand at 45, 135, 225 and 315 degrees, between the docking arms. They end at
        // radius 26, the middle of the ring from 22.5 to 29.5, and the ring and hub painted later
        // cover both ends.
        const float angle = kPi / 4.0f + static_cast<float>(spoke) * kPi / 2.0f;
        const Point outer{kCentre + 26.0f * std::cos(angle), kCentre + 26.0f * std::sin(angle)};
        sprite.Line({kCentre, kCentre}, outer, 4.0f, Solid(kHullMid));
    }
    sprite.FillRing(kCentre, kCentre, 29.5f, 22.5f, metal);
    sprite.FillRing(kCentre, kCentre, 26.5f, 25.0f, Solid(kHullDark));
    for (int light = 0; light < 12; ++light) {
        const float angle = static_cast<float>(light) * kPi / 6.0f;
        sprite.FillEllipse(kCentre + 26.0f * std::cos(angle), kCentre + 26.0f * std::sin(angle), 1.6f, 1.6f,
                           Solid(accent));
    }
    // Docking arms on the four axes.
    for (int arm = 0; arm < 4; ++arm) {
        const float angle = static_cast<float>(arm) * kPi / 2.0f;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        // Turns a point given along and across the arm into sprite coordinates. For arm 1, at 90
        // degrees, at(29, -3.5) gives 35.5, 61. An arm starts just inside the ring's outer radius
        // of 29.5, so no gap shows, and ends at 32, the edge of the sprite.
        const auto at = [&](float along, float across) {
            return Point{kCentre + along * c - across * s, kCentre + along * s + across * c};
        };
        sprite.FillPolygon({at(29, -3.5f), at(32, -2.5f), at(32, 2.5f), at(29, 3.5f)}, Solid(kHullMid));
    }
    sprite.FillEllipse(kCentre, kCentre, 11.5f, 11.5f, metal);
    sprite.FillRing(kCentre, kCentre, 11.5f, 9.5f, Solid(kHullDark));
    sprite.FillEllipse(kCentre, kCentre, 6.5f, 6.5f, Solid(accent.Scaled(0.7f)));
    sprite.FillEllipse(kCentre - 1.0f, kCentre - 1.0f, 3.5f, 3.5f, Solid(accent.Scaled(1.3f)));
    AddOutline(sprite, kOutline);
    return sprite;
}

// Nose toward +x, centred on the row of the pivot.
Layer Missile(int team) {
    constexpr float kAxis = static_cast<float>(layout::kMissilePivotY);
    Layer sprite(layout::kMissileWidth, layout::kMissileHeight);
    const Colour accent = Team(team);
    // The flame reaches x 8 and the body starts at x 7, so the body painted later covers the
    // flame's front end and the roots of the fins.
    sprite.FillEllipse(4.0f, kAxis, 4.0f, 2.2f, Solid(kFlame));
    sprite.FillEllipse(4.6f, kAxis, 2.2f, 1.2f, Solid(kFlameCore));
    sprite.FillPolygon({{8, kAxis - 2}, {5, kAxis - 5.5f}, {10.5f, kAxis - 2}}, Solid(accent.Scaled(0.8f)));
    sprite.FillPolygon({{8, kAxis + 2}, {5, kAxis + 5.5f}, {10.5f, kAxis + 2}}, Solid(accent.Scaled(0.8f)));
    sprite.FillPolygon(
        {{22.5f, kAxis}, {18, kAxis - 2.3f}, {7, kAxis - 2.3f}, {7, kAxis + 2.3f}, {18, kAxis + 2.3f}},
        VerticalShade(kAxis - 2.5f, kAxis + 2.5f, kHullLight, kHullDark));
    sprite.FillPolygon({{22.5f, kAxis}, {18.5f, kAxis - 2.3f}, {18.5f, kAxis + 2.3f}}, Solid(accent));
    AddOutline(sprite, kOutline);
    return sprite;
}

// A small lit orb: bombs, and the searchers of other players.
Layer Orb(Colour colour) {
    Layer sprite(layout::kSmallSize, layout::kSmallSize);
    // The orb covers 1 to 7 of the 8 pixels, which leaves a pixel on each side for the outline.
    sprite.FillEllipse(4.0f, 4.0f, 3.0f, 3.0f, Solid(colour.Scaled(0.7f)));
    sprite.FillEllipse(3.6f, 3.6f, 1.8f, 1.8f, Solid(colour.Scaled(1.25f)));
    AddOutline(sprite, kOutline);
    return sprite;
}

// The player's own searcher: a bright diamond.
Layer OwnSearcher() {
    Layer sprite(layout::kSmallSize, layout::kSmallSize);
    sprite.FillPolygon({{4, 0.5f}, {7.5f, 4}, {4, 7.5f}, {0.5f, 4}}, Solid(kOwn.Scaled(0.75f)));
    sprite.FillPolygon({{4, 2}, {6, 4}, {4, 6}, {2, 4}}, Solid(kOwn));
    return sprite;
}

// A minimap arrow pointing along +x, its tail at the turning point.
Layer Marker(Colour colour) {
    Layer sprite(layout::kMarkerWidth, layout::kMarkerHeight);
    sprite.FillPolygon({{8, 3.5f}, {0, 0}, {2.2f, 3.5f}, {0, 7}}, Solid(colour));
    return sprite;
}

// A fireball that grows, turns to smoke and breaks up over six frames.
Layer Explosion(int frame) {
    constexpr float kCentre = layout::kExplosionSize / 2.0f;
    Layer sprite(layout::kExplosionSize, layout::kExplosionSize);
    // Runs from 0 in the first frame to 1 in the last, in steps of 0.2 for six frames. It needs at
    // least two frames, or this divides zero by zero.
    const float progress = static_cast<float>(frame) / (layout::kExplosionFrames - 1);
    // The square root makes the growth quick at first: 8 in frame 0, about 10.7 in frame 1 and 14
    // in frame 5.
    const float radius = 8.0f + 6.0f * std::sqrt(progress);
    const Colour core = Colour::FromArgb(0xfffff2b0);
    const Colour fire = Colour::FromArgb(0xffff9a2a);
    const Colour ember = Colour::FromArgb(0xffc8401a);
    const Colour smoke = Colour::FromArgb(0xff4a3a36);
    const auto seed = static_cast<uint32_t>(71 + frame);
    for (int y = 0; y < layout::kExplosionSize; ++y) {
        for (int x = 0; x < layout::kExplosionSize; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - kCentre;
            const float dy = static_cast<float>(y) + 0.5f - kCentre;
            const float noise =
                FractalNoise(static_cast<float>(x) / 5.0f, static_cast<float>(y) / 5.0f, seed, 3);
            // Distance from the centre, with 1 as the rim, made ragged by the noise. A noise of
            // 0.5 changes nothing; 0.7 adds 0.09, so the fireball ends sooner there.
            const float d = std::sqrt(dx * dx + dy * dy) / radius + (noise - 0.5f) * 0.45f;
            // The hot centre burns out from the inside as the frames go on.
            const float hole = std::max(0.0f, progress - 0.65f) * 2.2f;
            // Keeps the outermost pixel row and column on each side empty. Low noise can push the
            // rim beyond the radius, which would otherwise let the last frames be cut off hard at
            // the sprite's edge.
            const bool insideBox = std::fabs(dx) < kCentre - 1.0f && std::fabs(dy) < kCentre - 1.0f;
            // The hole value is 0 up to frame 3, then 0.33 and 0.77, so the middle opens in the
            // last two frames.
            if (!insideBox || d > 1.0f || d < hole - 0.15f * noise) {
                continue;
            }
            // Hottest in the centre and cooler with each frame. At d 0.5 and noise 0.4, frame 0
            // gives 0.8, between fire and core, while frame 3 gives 0.44, just above ember.
            const float heat = std::clamp((1.0f - d) * (1.4f - progress * 1.2f) + noise * 0.25f, 0.0f, 1.0f);
            // Each band is rescaled to 0..1 and shares its end colour with the next, so there is
            // no jump at 0.4 or 0.75.
            Colour colour = heat > 0.75f  ? Mix(fire, core, (heat - 0.75f) * 4.0f)
                            : heat > 0.4f ? Mix(ember, fire, (heat - 0.4f) / 0.35f)
                                          : Mix(smoke, ember, heat / 0.4f);
            // Breaks up the smoke in frames 4 and 5 only, as frame 3 sits exactly at 0.6. The
            // noise limit rises from 0.45 to 0.5, so the gaps widen.
            if (progress > 0.6f && noise < 0.25f + progress * 0.25f && heat < 0.4f) {
                continue;
            }
            sprite.Blend(x, y, colour, 1.0f);
        }
    }
    return sprite;
}

// A shot dash along +x: a beam's blue bolt or a railgun's hot slug.
Layer Dash(int kind) {
    Layer sprite(layout::kDashWidth, layout::kDashHeight);
    constexpr float kAxis = layout::kDashHeight / 2.0f;
    if (kind == 0) {
        sprite.Line({2.5f, kAxis}, {13.5f, kAxis}, 4.0f, Solid(Colour::FromArgb(0xff2e86ff)));
        sprite.Line({3.5f, kAxis}, {12.5f, kAxis}, 2.0f, Solid(Colour::FromArgb(0xffbfe8ff)));
    } else {
        // The thin tail runs on to x 9, under the slug that starts at x 8, so the two join without
        // a gap.
        sprite.Line({1.5f, kAxis}, {9.0f, kAxis}, 1.5f, Solid(Colour::FromArgb(0xffd0602a)));
        sprite.Line({8.0f, kAxis}, {14.0f, kAxis}, 4.0f, Solid(Colour::FromArgb(0xffff9a2a)));
        sprite.Line({9.5f, kAxis}, {13.0f, kAxis}, 2.0f, Solid(Colour::FromArgb(0xfffff0a0)));
    }
    return sprite;
}

// Only the corner of the rectangle is used and the sizes are not compared, so each picture must be
// created with the same layout constants as its rectangle.
void Place(Layer& sheet, const Layer& sprite, const sheet::SheetRect& rect) {
    sheet.Draw(sprite, rect.left, rect.top);
}

}  // namespace

Layer PaintUnitSheet() {
    Layer sheet(layout::kWidth, layout::kHeight);
    for (int team = 0; team < sheet::kTeamCount; ++team) {
        Place(sheet, Fleet(team), layout::Fleet(team));
        Place(sheet, Base(team), layout::Base(team));
        Place(sheet, Missile(team), layout::HomingMissile(team));
        Place(sheet, Orb(Team(team)), layout::BombOrSearcher(team));
        Place(sheet, Marker(Team(team)), layout::MinimapMarker(team));
    }
    // The player's own two pictures take the fifth place in the rows of the team orbs and markers,
    // at x 32, so a fifth team would paint into them.
    Place(sheet, OwnSearcher(), layout::kOwnSearcher);
    Place(sheet, Marker(kOwn), layout::kOwnMinimapMarker);
    for (int frame = 0; frame < layout::kExplosionFrames; ++frame) {
        Place(sheet, Explosion(frame), layout::Explosion(frame));
    }
    for (int kind = 0; kind < layout::kDashKinds; ++kind) {
        Place(sheet, Dash(kind), layout::Dash(kind));
    }
    return sheet;
}

}  // namespace skarn::assets
