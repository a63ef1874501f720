/*
 * Keeps a base's screen position and explosion up to date and draws its sprite with the count
 * below. It runs no movement steps, so a base stays where it was placed.
 */
#include "client/battle/unit_base.h"

#include <cstdio>

#include "client/battle/battle_state.h"
#include "client/battle/unit_sheet.h"

namespace skarn::client {

namespace {

constexpr int kBaseReach = 320;
constexpr int kBaseSize = 128;
constexpr int kCountLabelLeft = 13;
constexpr int kCountLabelBelow = 64;

}  // namespace

void CUnitBase::Update(int) {
    if (!exists) {
        return;
    }
    UpdateScreenPos();
    FollowExplosion();
}

void CUnitBase::Draw(int, int slot) {
    // The explosion is tried before the range check, so it is passed on for drawing even when the
    // base lies outside the view.
    if (!exists || DrawExplosionIfDestroyed() || !OnScreen(kBaseReach)) {
        return;
    }
    DrawSprite(unit_sheet::Base(slot), kBaseSize, kBaseSize);
    char text[16];
    std::snprintf(text, sizeof text, "%5d", count);
    Battle().canvas.labels->DrawDigits(screenX - kCountLabelLeft,
                                       screenY + kCountLabelBelow / Battle().view.zoom, text);
}

}  // namespace skarn::client
