/*
 * Keeps enemy visibility current from a background thread. In the first phase active allied
 * participants mark enemies, in the second the base adds its marks and the result is published.
 * The marks live on the enemy units between the phases, so the phases must alternate in this
 * order. The lock is free during the pause between them.
 */
#include "client/battle/sighting.h"

#include "client/battle/battle_state.h"
#include "client/battle/player.h"
#include "common/time/millisecond_clock.h"

namespace skarn::client {

namespace {

constexpr uint32_t kPhaseGapMilliseconds = 16;

// Indexes run in blocks by team: with P places per team, 0 to P-1 are team 0 and P to 2P-1 are
// team 1.
bool IsEnemy(const BattleState& battle, int participant) {
    return participant / battle::kPlacesPerTeam != battle.localTeam;
}

}  // namespace

void SpotEnemyFleets(BattleState& battle) {
    BattleLock guard(battle.lock);
    if (!battle.sightOn) {
        return;
    }
    for (int p = 0; p < battle::kParticipants; ++p) {
        CPlayer* spotter = battle.Participant(p);
        if (spotter == nullptr || !spotter->active || IsEnemy(battle, p)) {
            continue;
        }
        for (int q = 0; q < battle::kParticipants; ++q) {
            if (CPlayer* other = battle.Participant(q); other != nullptr && IsEnemy(battle, q)) {
                spotter->SpotFleets(*other);
            }
        }
    }
}

void CommitEnemySighting(BattleState& battle) {
    BattleLock guard(battle.lock);
    if (!battle.sightOn || battle.bases == nullptr) {
        return;
    }
    const CUnit* base = battle.bases->Unit(battle.localTeam);
    for (int q = 0; q < battle::kParticipants; ++q) {
        CPlayer* other = battle.Participant(q);
        if (other == nullptr || !IsEnemy(battle, q)) {
            continue;
        }
        // A base that no longer exists adds no marks, but the commit below still runs on those the
        // fleets made.
        if (base->exists) {
            for (int j = 0; j < battle::kFleets; ++j) {
                base->Spot(*other->units[j]);
            }
        }
    }
    for (int q = 0; q < battle::kParticipants; ++q) {
        if (CPlayer* other = battle.Participant(q); other != nullptr && IsEnemy(battle, q)) {
            other->CommitSighting();
        }
    }
}

void SightingWorker::Start(BattleState& battle) {
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (thread_.joinable()) {
        return;
    }
    // Cleared before the thread exists; after an earlier Stop the new loop would otherwise end at
    // once.
    stop_.store(false, std::memory_order_release);
    thread_ = std::thread([this, &battle] {
        while (!stop_.load(std::memory_order_acquire)) {
            SpotEnemyFleets(battle);
            skarn::SleepMilliseconds(kPhaseGapMilliseconds);
            CommitEnemySighting(battle);
        }
    });
}

void SightingWorker::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    // The flag is read once per pass, so the join may wait out a whole pass. A caller holding the
    // battle lock would deadlock here.
    stop_.store(true, std::memory_order_release);
    thread_.join();
}

}  // namespace skarn::client
