/*
 * Moves a searcher along straight legs and draws it with the local player's own marker or, for
 * other participants, with their team's small marker while it is visible.
 */
#include "client/battle/unit_search.h"

#include "client/battle/battle_state.h"
#include "client/battle/unit_sheet.h"

namespace skarn::client {

namespace {

constexpr int kSearcherReach = 262;
constexpr int kSearcherSize = 8;

}  // namespace

void CUnitSearch::Update(int) {
    if (!exists) {
        return;
    }
    // Only movement stops at death; the screen position and the explosion are still updated for as
    // long as the unit exists.
    if (alive) {
        StepMove();
    }
    UpdateScreenPos();
    FollowExplosion();
}

void CUnitSearch::Draw(int participant, int) {
    if (!exists || DrawExplosionIfDestroyed() || !OnScreen(kSearcherReach)) {
        return;
    }
    if (participant == Battle().localIndex) {
        DrawSprite(unit_sheet::OwnSearcher(), kSearcherSize, kSearcherSize);
    } else if (visible) {
        // Participants are numbered team by team, so this division gives the team index.
        DrawSprite(unit_sheet::SmallMarker(participant / battle::kPlacesPerTeam), kSearcherSize,
                   kSearcherSize);
    }
}

void CUnitSearch::SetCourse(int courseX, int courseY, int courseHeading, int courseDestX, int courseDestY,
                            int courseSpeedFactor) {
    CUnit::SetCourse(courseX, courseY, courseHeading, courseDestX, courseDestY, courseSpeedFactor);
    StartLeg(battle::kSearcherSpeed);
}

}  // namespace skarn::client
