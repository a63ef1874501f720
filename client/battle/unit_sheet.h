#pragma once

#include "engine/graphics/quad_batch.h"

// Where each sprite of the unit sheet (img/unit.bmp) and the sight disc lies; the generated sheet
// puts its pictures at these rectangles.
namespace unit_sheet {

constexpr Rect Fleet(int team) {
    return {48 * team, 0, 48 * team + 48, 40};
}
constexpr Rect Base(int team) {
    return {64 * team, 64, 64 * team + 64, 128};
}
constexpr Rect HomingMissile(int team) {
    return {24 * team + 40, 40, 24 * team + 64, 56};
}
// Bombs and other participants' searchers share one small square per team.
constexpr Rect SmallMarker(int team) {
    return {8 * team, 40, 8 * team + 8, 48};
}
constexpr Rect OwnSearcher() {
    return {32, 40, 40, 48};
}
constexpr Rect OwnMinimapMarker() {
    return {32, 48, 40, 55};
}
constexpr Rect MinimapMarker(int team) {
    return {8 * team, 48, 8 * team + 8, 55};
}
// One cell per explosion step 0..5.
constexpr Rect Explosion(int step) {
    return {32 * step, 128, 32 * step + 32, 160};
}
// Kind 0 beam, 1 railgun.
constexpr Rect ShotDash(int kind) {
    return {16 * kind, 56, 16 * kind + 16, 64};
}

// The sight disc is a texture of its own.
constexpr int kSightDiscSize = 256;
constexpr Rect SightDisc() {
    return {0, 0, kSightDiscSize, kSightDiscSize};
}

}  // namespace unit_sheet
