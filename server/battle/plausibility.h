#pragma once

#include "common/protocol/messages.h"
#include "server/battle/unit.h"
#include "server/battle/unit_set.h"

namespace skarn::server {

// Checks of values that no real client can send. A message that fails one is refused silently, like
// every other refusal, and counted by the caller.

// An entry build the entry dialog can make: ATK, DEF and SPD share 100 points.
bool PlausibleBuild(int atk, int def, int spd);

// A CreateUnit the real client can send. Its source is always one of the sender's existing fleets.
// A split (new unit 0..19) has no further rule here. A searcher (20..39) carries 1 (it escorts
// nobody) or 2 + its source fleet (it escorts that fleet). A missile or bomb goes into the source's
// own slot 40 + source and carries 0 (missile) or 1 (bomb).
bool PlausibleCreation(CUnitSet& senderUnits, const protocol::CreateUnit& create);

// A beam, railgun or ECM Attack from a fleet within that weapon's reach of a fleet target, in the
// server's model, plus twice what the fastest fleet travels in a second, since both may be moving and
// the sender saw them a little earlier. Other weapons, bases and units without a modelled course
// (searchers, missiles) are not checked.
bool PlausibleReach(int weaponType, int attackingUnit, CUnit& attacker, int targetOwner, int targetUnit,
                    CUnit& target);

}  // namespace skarn::server
