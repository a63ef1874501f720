#pragma once

#include <atomic>
#include <thread>

namespace skarn::client {

class BattleState;

// The fog of war: the local team's units spot the fleets of the other teams within sight. A pass is
// two phases 16 ms apart; each takes the battle lock. Nothing happens while sightOn is false.

// The local team's participants look for the other teams' fleets.
void SpotEnemyFleets(BattleState& battle);
// The local team's base looks too; then the other teams' fleets become visible exactly when spotted.
void CommitEnemySighting(BattleState& battle);

// The battle's sighting worker: runs passes until stopped; Start does nothing while it runs.
class SightingWorker {
public:
    SightingWorker() = default;
    SightingWorker(const SightingWorker&) = delete;
    SightingWorker& operator=(const SightingWorker&) = delete;
    ~SightingWorker() { Stop(); }

    void Start(BattleState& battle);
    // Asks the worker to end and waits for it; nothing when it never started.
    void Stop();
    bool Running() const { return thread_.joinable(); }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace skarn::client
