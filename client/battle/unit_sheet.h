#pragma once

#include "assets/sheet_layout.h"
#include "engine/graphics/quad_batch.h"

namespace skarn::client {

using engine::Rect;

// The unit sheet's source rectangles (img/unit.bmp) as the batches take them, and the sight disc.
namespace unit_sheet {

namespace layout = skarn::sheet::unit;

constexpr Rect ToRect(const skarn::sheet::SheetRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

constexpr Rect Fleet(int team) {
    return ToRect(layout::Fleet(team));
}
constexpr Rect Base(int slot) {
    return ToRect(layout::Base(slot));
}
constexpr Rect HomingMissile(int team) {
    return ToRect(layout::HomingMissile(team));
}
// Bombs and other participants' searchers share one small square per team.
constexpr Rect SmallMarker(int team) {
    return ToRect(layout::BombOrSearcher(team));
}
constexpr Rect OwnSearcher() {
    return ToRect(layout::kOwnSearcher);
}
constexpr Rect OwnMinimapMarker() {
    return ToRect(layout::kOwnMinimapMarker);
}
constexpr Rect MinimapMarker(int team) {
    return ToRect(layout::MinimapMarker(team));
}
// One cell per explosion step 0..5.
constexpr Rect Explosion(int step) {
    return ToRect(layout::Explosion(step));
}
// Kind 0 beam, 1 railgun.
constexpr Rect ShotDash(int kind) {
    return ToRect(layout::Dash(kind));
}

// The sight disc is a texture of its own.
constexpr int kSightDiscSize = 256;
constexpr Rect SightDisc() {
    return {0, 0, kSightDiscSize, kSightDiscSize};
}

}  // namespace unit_sheet

}  // namespace skarn::client
