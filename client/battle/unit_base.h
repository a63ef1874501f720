#pragma once

#include "client/battle/unit.h"

namespace skarn::client {

// A team's base (fortress), owned by the bases participant; slot j is the base of team j.
class CUnitBase final : public CUnit {
public:
    void Update(int slot) override;
    void Draw(int participant, int slot) override;
};

}  // namespace skarn::client
