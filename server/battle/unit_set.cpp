/*
 * Builds every unit of one participant up front, with its class chosen by index, and keeps the
 * objects until the set is destroyed, so clearing never invalidates a pointer from Find.
 */
#include "server/battle/unit_set.h"

namespace skarn::server {

CUnitSet::CUnitSet(const IMillisecondClock& clock) {
    for (int index = 0; index < protocol::kUnitsPerParticipant; ++index) {
        if (index < protocol::kFirstSearcher) {
            units_[index] = std::make_unique<CUnit>(clock);
        } else if (index < protocol::kFirstMissile) {
            units_[index] = std::make_unique<CUnitSearch>(clock);
        } else {
            units_[index] = std::make_unique<CUnitMissile>(clock);
        }
    }
}

CUnit* CUnitSet::Find(int index) {
    if (index < 0 || index >= protocol::kUnitsPerParticipant) {
        return nullptr;
    }
    return units_[index].get();
}

void CUnitSet::ClearAll() {
    for (auto& unit : units_) {
        unit->Clear();
    }
}

int CUnitSet::FleetTotal() {
    int total = 0;
    for (int index = protocol::kFirstFleet; index < protocol::kFleets; ++index) {
        // Exists and Count lock separately; a fleet cleared between the two calls adds 0, since
        // Clear zeroes the count.
        if (units_[index]->Exists()) {
            total += units_[index]->Count();
        }
    }
    return total;
}

}  // namespace skarn::server
