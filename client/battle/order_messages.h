#pragma once

// The local player's orders as typed messages, built from the battle model and sent through the
// battle's network client: the one place where the model's ints become message fields. A course's
// owner is the local player and its destination stays inside the field. Callers hold the battle lock.

namespace skarn::client {

class BattleState;

namespace battle {

// An effect without another end names the local player's unit of the same index there.
inline constexpr int kNoOtherEnd = -1;

// A course of one of the local player's units: where it is and which way it faces now, where it goes.
struct CourseOrder {
    int unit = 0;
    int x = 0;
    int y = 0;
    int heading = 0;
    int destinationX = 0;
    int destinationY = 0;
    int speedFactor = 0;
};

void SendCourse(const BattleState& battle, const CourseOrder& order);
// A course from the unit's present position and heading; nothing for a unit that is not there.
void SendCourseFromHere(const BattleState& battle, int unit, int destinationX, int destinationY,
                        int speedFactor);
// The approach rule: true when the unit is within range of the point and faces it within tolerance;
// otherwise it sends the course that brings it there (a turn only, when moving is not allowed).
bool ApproachPoint(const BattleState& battle, int unit, int x, int y, int range, int tolerance,
                   int moveAllowed);
bool ApproachUnit(const BattleState& battle, int unit, int owner, int targetUnit, int range, int tolerance,
                  int moveAllowed);
// The local player's existing units, for the participant at index addressee.
void SendSnapshot(const BattleState& battle, int addressee);
// Splits count ships off the selected fleet into the lowest free fleet slot, which moves off at once.
void SendSplit(const BattleState& battle, int count);

void SendEffect(const BattleState& battle, int kind, int owner, int unit, int otherOwner, int otherUnit);
void SendAttack(const BattleState& battle, int weaponType, int attackingUnit, int targetOwner,
                int targetUnit);
void SendCreateUnit(const BattleState& battle, int sourceUnit, int newUnit, int count);
void SendSupply(const BattleState& battle, int supplyingUnit, int targetParticipant, int targetUnit);

}  // namespace battle
}  // namespace skarn::client
