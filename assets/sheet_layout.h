#pragma once

// Where every sprite sits in the game's pictures: shared by the generator that paints them, the game
// that draws from them and the tests that check them. Rectangles are in image pixels, right and bottom
// exclusive. Pure white is the colour key of every sheet.

#include <array>
#include <cstdint>

namespace skarn::sheet {

struct SheetRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr SheetRect Offset(int dx, int dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
};

constexpr SheetRect At(int x, int y, int width, int height) {
    return {x, y, x + width, y + height};
}

constexpr uint32_t kColourKey = 0xFFFFFFFF;
constexpr int kTeamCount = 4;
constexpr std::array<uint32_t, kTeamCount> kTeamColours = {0xff8cb4ff, 0xffffbd18, 0xff63bd31, 0xffe794a5};

// The title picture, painted as it is (no key).
namespace title {
constexpr int kWidth = 512;
constexpr int kHeight = 320;
// The two labels that the title dialog writes white on black, 12 bytes each.
constexpr SheetRect kServerLabel = At(136, 184, 72, 12);
constexpr SheetRect kNameLabel = At(136, 226, 72, 12);
// The dialog's controls at 1.5 x 1.625 pixels per dialog unit: server list, name box, the two buttons.
constexpr SheetRect kServerList = At(133, 203, 242, 21);
constexpr SheetRect kNameBox = At(133, 245, 242, 22);
constexpr SheetRect kConnectButton = At(157, 277, 76, 24);
constexpr SheetRect kCancelButton = At(276, 277, 76, 24);
// The calm dark area that holds all of the above.
constexpr SheetRect kControlArea = {118, 172, 392, 310};
}  // namespace title

// img/unit.bmp: units, markers, explosions and shot dashes.
namespace unit {
constexpr int kWidth = 256;
constexpr int kHeight = 256;

constexpr int kFleetWidth = 48;
constexpr int kFleetHeight = 40;
constexpr int kBaseSize = 64;
constexpr int kMissileWidth = 24;
constexpr int kMissileHeight = 16;
// The point of the missile image it turns about; the nose points along +x.
constexpr int kMissilePivotX = 10;
constexpr int kMissilePivotY = 8;
constexpr int kSmallSize = 8;
constexpr int kMarkerWidth = 8;
constexpr int kMarkerHeight = 7;
constexpr int kMarkerPivotX = 2;
constexpr int kMarkerPivotY = 3;
constexpr int kExplosionFrames = 6;
constexpr int kExplosionSize = 32;
constexpr int kDashWidth = 16;
constexpr int kDashHeight = 8;
constexpr int kDashKinds = 2;  // beam, railgun

// Fleets point along +x (heading 0).
constexpr SheetRect Fleet(int team) {
    return At(kFleetWidth * team, 0, kFleetWidth, kFleetHeight);
}
constexpr SheetRect Base(int slot) {
    return At(kBaseSize * slot, 64, kBaseSize, kBaseSize);
}
constexpr SheetRect HomingMissile(int team) {
    return At(kMissileWidth * team + 40, 40, kMissileWidth, kMissileHeight);
}
// Bombs and the searchers of other players share one picture per team.
constexpr SheetRect BombOrSearcher(int team) {
    return At(kSmallSize * team, 40, kSmallSize, kSmallSize);
}
constexpr SheetRect kOwnSearcher = At(32, 40, kSmallSize, kSmallSize);
constexpr SheetRect MinimapMarker(int team) {
    return At(kMarkerWidth * team, 48, kMarkerWidth, kMarkerHeight);
}
constexpr SheetRect kOwnMinimapMarker = At(32, 48, kMarkerWidth, kMarkerHeight);
constexpr SheetRect Explosion(int frame) {
    return At(kExplosionSize * frame, 128, kExplosionSize, kExplosionSize);
}
constexpr SheetRect Dash(int kind) {
    return At(kDashWidth * kind, 56, kDashWidth, kDashHeight);
}
}  // namespace unit

// img/ui.bmp: widget images, each with its frames stacked downwards one widget height apart.
namespace ui {
constexpr int kWidth = 256;
constexpr int kHeight = 256;

// Normal, hover (also the clicked frame), pressed.
constexpr int kButtonFrames = 3;
// Normal, hover, selected, selected with hover.
constexpr int kRadioFrames = 4;

constexpr SheetRect kLeaveButton = At(0, 0, 48, 24);
constexpr int kZoomLevels = 4;
constexpr SheetRect ZoomRadio(int index) {
    return At(112 + 16 * index, 72, 16, 16);
}
constexpr int kLineCountChoices = 4;
constexpr std::array<int, kLineCountChoices> kLineCounts = {20, 15, 10, 5};
constexpr SheetRect LineCountRadio(int index) {
    return At(176 + 16 * index, 72, 16, 16);
}
// The numbers 1 to 20 (fleets, and the five speeds with the first five).
constexpr int kNumbers = 20;
constexpr SheetRect Number(int index) {
    return At(12 * index, 136, 12, 12);
}
// Weapon 1, weapon 2, launch searcher, recall searcher.
constexpr int kCommands = 4;
constexpr SheetRect Command(int index) {
    return At(64 * index, 184, 64, 16);
}
// One frame of a widget image.
constexpr SheetRect Frame(const SheetRect& first, int frame) {
    return first.Offset(0, first.Height() * frame);
}
}  // namespace ui

// img/blogo.bmp: the command panel's section headers and the EN gauge.
namespace logo {
constexpr int kWidth = 128;
constexpr int kHeight = 128;

// Attack, search, speed, fleets.
constexpr int kHeaders = 4;
constexpr SheetRect Header(int index) {
    return At(0, 20 * index, 88, 20);
}
constexpr SheetRect kGaugeFrame = {0, 96, 128, 108};
// Drawn over the frame, cut at the gauge's level.
constexpr SheetRect kGaugeFill = {0, 112, 128, 124};
}  // namespace logo

}  // namespace skarn::sheet
