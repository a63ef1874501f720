#pragma once

#include <array>
#include <memory>

#include "common/protocol/opcodes.h"
#include "server/battle/unit.h"

namespace skarn::server {

// The 60 units a connection owns: fleets 0..19, searchers 20..39, missiles and bombs 40..59.
class CUnitSet {
public:
    explicit CUnitSet(const IMillisecondClock& clock = SystemMillisecondClock());

    // Unit `index`, or nullptr when the index is outside 0..59.
    CUnit* Find(int index);
    // Takes every unit off the field (the connection ended).
    void ClearAll();
    // The sum of the counts of the existing fleets 0..19.
    int FleetTotal();

private:
    std::array<std::unique_ptr<CUnit>, protocol::kUnitsPerParticipant> units_;
};

}  // namespace skarn::server
