#pragma once

#include <array>
#include <memory>

#include "server/battle/unit.h"

namespace skarn {

// The 60 units a connection owns: fleets 0..19, searchers 20..39, missiles and bombs 40..59.
class CUnitSet {
public:
    static constexpr int kUnitCount = 60;
    static constexpr int kFleetCount = 20;
    static constexpr int kFirstSearcher = 20;
    static constexpr int kFirstMissile = 40;

    explicit CUnitSet(const IMillisecondClock& clock = SystemMillisecondClock());

    // Unit `index`, or nullptr when the index is outside 0..59.
    CUnit* Find(int index);
    // Takes every unit off the field (the connection ended).
    void ClearAll();
    // The sum of the counts of the existing fleets 0..19.
    int FleetTotal();

private:
    std::array<std::unique_ptr<CUnit>, kUnitCount> units_;
};

}  // namespace skarn
