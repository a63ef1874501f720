#pragma once

#include "client/battle/unit.h"

namespace skarn::client {

// A searcher: flies straight legs at one speed, never turns; may escort a fleet.
class CUnitSearch final : public CUnit {
public:
    void Update(int slot) override;
    void Draw(int participant, int slot) override;
    // Ignores the speed factor: every searcher flies at the same speed.
    void SetCourse(int x, int y, int heading, int destX, int destY, int speedFactor) override;
};

}  // namespace skarn::client
