/*
 * Paints the title picture into a single layer from back to front: sky, planet, small details,
 * lettering and finally the control panel. The order matters, since the sky overwrites every pixel
 * and each later step covers or brightens what is already there. Noise and stars use fixed seeds,
 * so the picture is repeatable. Many positions are plain pixel coordinates, so a change of the
 * layout's size or control area means checking them as well.
 */
#include <cmath>
#include <numbers>

#include "assets/generator/pictures.h"
#include "assets/generator/random.h"
#include "assets/generator/style.h"

namespace skarn::assets {

namespace {

namespace layout = sheet::title;
using namespace style;

constexpr const char* kGameName = "VELDRANE III";

void Space(Layer& picture) {
    const Colour deep = Colour::FromArgb(0xff02040c);
    const Colour low = Colour::FromArgb(0xff0a1026);
    const Colour violet = Colour::FromArgb(0xff4a2a78);
    const Colour teal = Colour::FromArgb(0xff14607a);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            Colour colour = Mix(deep, low, fy / static_cast<float>(picture.Height()));
            // Dividing by 90 makes the largest clouds about 90 pixels across; the further octaves
            // add finer detail.
            const float cloud = FractalNoise(fx / 90.0f, fy / 90.0f, 5, 5);
            const float wisps = FractalNoise(fx / 40.0f + 7.0f, fy / 40.0f, 9, 4);
            // The nebula lies along a band from the upper left to the right.
            const float band = std::exp(-std::pow((fy - 60.0f - fx * 0.25f) / 110.0f, 2.0f));
            // Noise below 0.42 leaves the sky clear, 0.62 gives 0.48, and about 0.84 reaches the
            // full value. The band factor is 1 along y = 60 + x / 4 and falls to about 0.37 at 110
            // pixels above or below that line.
            const float density = std::clamp((cloud - 0.42f) * 2.4f, 0.0f, 1.0f) * band;
            colour = Mix(colour, Mix(violet, teal, wisps), density * 0.55f);
            picture.At(x, y) = colour;
        }
    }
    // The stars share one sequence, so an extra or reordered draw inside the loop would move or
    // recolour the stars that come after it.
    Random random(2024);
    for (int star = 0; star < 700; ++star) {
        // Unit stays below 1, so the truncated position stays inside the picture.
        const int x = static_cast<int>(random.Unit() * static_cast<float>(picture.Width()));
        const int y = static_cast<int>(random.Unit() * static_cast<float>(picture.Height()));
        // Cubing makes most stars faint: a draw of 0.5 becomes 0.125. The glow below needs a draw
        // above about 0.888, which some 11 in 100 stars get.
        const float brightness = std::pow(random.Unit(), 3.0f);
        const Colour tint = Mix(Colour::FromArgb(0xffa8c8ff), Colour::FromArgb(0xfffff0d8), random.Unit());
        picture.AddLight(x, y, tint, 0.25f + 0.75f * brightness);
        if (brightness > 0.7f) {
            picture.Glow(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 4.0f, tint, 0.5f);
        }
    }
}

// A planet rising in the lower right corner, lit from the upper left, with a thin atmosphere.
void Planet(Layer& picture) {
    constexpr float kX = 560.0f;
    constexpr float kY = 360.0f;
    constexpr float kRadius = 150.0f;
    // The ring begins one pixel inside the planet's edge, so the disc painted next overlaps it and
    // no gap shows between them.
    picture.FillRing(kX, kY, kRadius + 3.0f, kRadius - 1.0f, Solid(kAccent.WithAlpha(0.35f)));
    picture.Fill([&](float x, float y) { return std::hypot(x - kX, y - kY) <= kRadius; },
                 [&](float x, float y) {
                     const float nx = (x - kX) / kRadius;
                     const float ny = (y - kY) / kRadius;
                     // Measures how far the surface faces the upper left: nx = -0.6 and ny = -0.8
                     // give 0.45 + 0.52 = 0.97. The far side comes out negative and must be
                     // clamped to 0, because the fractional power below has no real result for
                     // negative numbers.
                     const float light = std::clamp(-(nx * 0.75f + ny * 0.65f), 0.0f, 1.0f);
                     // The noise is stretched about four times wider than tall, which turns it
                     // into horizontal bands.
                     const float bands = FractalNoise(x / 60.0f, y / 14.0f, 33, 4);
                     const Colour surface =
                         Mix(Colour::FromArgb(0xff1c3a5c), Colour::FromArgb(0xff5b8fb0), bands);
                     return Mix(Colour::FromArgb(0xff03060c), surface, std::pow(light, 0.8f));
                 },
                 380, 200, 512, 320);
}

// A small moon, and a squadron in the four team colours crossing the left of the picture.
void Details(Layer& picture) {
    picture.FillEllipse(
        78.0f, 58.0f, 13.0f, 13.0f,
        LinearGradient({68, 48}, {88, 68}, Colour::FromArgb(0xffc0c8d8), Colour::FromArgb(0xff1a2030)));
    const Point ships[sheet::kTeamCount] = {{80, 196}, {58, 222}, {92, 244}, {46, 262}};
    for (int team = 0; team < sheet::kTeamCount; ++team) {
        const Point& at = ships[team];
        // The trail ends at the same point where the glow is added after the hull, so the light
        // lies over the ship's tail.
        picture.Line({at.x - 42.0f, at.y + 10.5f}, {at.x - 4.0f, at.y + 1.0f}, 1.5f,
                     Solid(Team(team).WithAlpha(0.55f)));
        picture.FillPolygon({{at.x + 9, at.y - 2}, {at.x - 5, at.y - 5}, {at.x - 3, at.y + 3.5f}},
                            Solid(kHullLight));
        picture.Glow(at.x - 4.0f, at.y + 1.0f, 5.0f, Team(team), 0.9f);
    }
}

void Title(Layer& picture, const Font& font) {
    constexpr int kSize = 50;
    constexpr int kSpacing = 3;
    // The lettering gets a layer of its own because the glow and the shadow are made from the
    // finished letters, yet must lie beneath them.
    Layer text(picture.Width(), picture.Height());
    const int width = font.Measure(kGameName, kSize, kSpacing);
    const int x = (picture.Width() - width) / 2;
    constexpr int kBaseline = 106;
    // The gradient covers the 38 pixels above the baseline, close to the height of the capitals at
    // size 50 (about 36.5), so the letters show nearly all of it.
    font.Draw(text, kGameName, x, kBaseline, kSize,
              LinearGradient({0, kBaseline - 38.0f}, {0, static_cast<float>(kBaseline)}, kTextLight,
                             Colour::FromArgb(0xff58b8f0)),
              kSpacing);
    // The wide glow goes down first, then the tight black shadow shifted by 2 and 3 pixels, then
    // the letters; another order would dull the text or hide the shadow.
    picture.Draw(BlurredShadow(text, 6, kAccent.WithAlpha(0.9f)), 0, 0);
    picture.Draw(BlurredShadow(text, 1, Colour::FromArgb(0xff000000)), 2, 3);
    picture.Draw(text, 0, 0);
    const char* const tagline = "FLEET  BATTLE  ONLINE";
    // Size and spacing must match those of the Draw call below, or the line would sit off centre.
    const int taglineWidth = font.Measure(tagline, 11, 3);
    font.Draw(picture, tagline, (picture.Width() - taglineWidth) / 2, 132, 11, Solid(kTextDim), 3);
    const float lineY = 140.0f;
    // The rule is painted in two halves that meet at x = 256 with the same alpha of 0.8 and fade
    // to nothing at the outer ends.
    picture.FillRect(176.0f, lineY, 256.0f, lineY + 1.0f,
                     LinearGradient({176, 0}, {256, 0}, kAccent.WithAlpha(0.0f), kAccent.WithAlpha(0.8f)));
    picture.FillRect(256.0f, lineY, 336.0f, lineY + 1.0f,
                     LinearGradient({256, 0}, {336, 0}, kAccent.WithAlpha(0.8f), kAccent.WithAlpha(0.0f)));
}

// The calm panel behind the dialog's labels and controls.
void ControlPanel(Layer& picture) {
    const sheet::SheetRect& area = layout::kControlArea;
    const auto left = static_cast<float>(area.left);
    const auto top = static_cast<float>(area.top);
    const auto right = static_cast<float>(area.right);
    const auto bottom = static_cast<float>(area.bottom);
    constexpr float kCut = 8.0f;
    // The upper left and lower right corners are cut off diagonally by kCut pixels.
    const std::vector<Point> outline = {{left + kCut, top},     {right, top},   {right, bottom - kCut},
                                        {right - kCut, bottom}, {left, bottom}, {left, top + kCut}};
    // The whole shape is filled, and the polygon inside it, one pixel smaller, then covers all but
    // a thin border. With its alpha of 0.92, that inner fill still lets a trace of the colours
    // beneath show through.
    picture.FillPolygon(outline, Solid(kAccent.WithAlpha(0.55f)));
    const std::vector<Point> inside = {{left + kCut, top + 1},     {right - 1, top + 1},
                                       {right - 1, bottom - kCut}, {right - kCut, bottom - 1},
                                       {left + 1, bottom - 1},     {left + 1, top + kCut}};
    picture.FillPolygon(inside, Solid(Colour::FromArgb(0xff03060e).WithAlpha(0.92f)));
    // Both accent bars stop kCut pixels short of the side, so they stay clear of the cut corners.
    picture.FillRect(left + kCut, top + 1, left + 60.0f, top + 3, Solid(kAccent));
    picture.FillRect(right - 60.0f, bottom - 3, right - kCut, bottom - 1, Solid(kAccent));
}

}  // namespace

Layer PaintTitle(const Font& font) {
    Layer picture(layout::kWidth, layout::kHeight, Colour::FromArgb(0xff000000));
    Space(picture);
    Planet(picture);
    Details(picture);
    Title(picture, font);
    ControlPanel(picture);
    return picture;
}

}  // namespace skarn::assets
