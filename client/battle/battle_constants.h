#pragma once

#include <cstdint>

#include "common/protocol/opcodes.h"

namespace skarn::client {

// Numbers of the battle rules that units, weapons and effects share.
namespace battle {

using skarn::protocol::kBases;
using skarn::protocol::kBasesOwner;
using skarn::protocol::kFirstMissile;
using skarn::protocol::kFirstSearcher;
using skarn::protocol::kFleets;
using skarn::protocol::kParticipants;
using skarn::protocol::kPlacesPerTeam;
using skarn::protocol::kTeams;
using skarn::protocol::kUnitsPerParticipant;

inline constexpr int kParticipantTable = kParticipants + 1;  // 0..19 and the bases at 20
inline constexpr int kLastSearcher = kFirstMissile - 1;
inline constexpr int kWeaponTableSize = skarn::protocol::kChannelWeaponSettings;
inline constexpr int kUnlimitedAmmunition = 255;
inline constexpr int kDefaultPosition = -200;  // where a reset unit waits, off the field
inline constexpr int kMissileSpawnPosition = -100;

// Movement: a leg at speed value v lasts dist * kLegTimeFactor / v ms; a turn |d| * kTurnTimeFactor
// / rate ms.
inline constexpr int kLegTimeFactor = 4200;
inline constexpr int kTurnTimeFactor = 50;
inline constexpr int kSpeedBase = 50;      // fleets move at (SPD + kSpeedBase) * factor
inline constexpr int kTurnRateFactor = 5;  // fleets turn at kTurnRateFactor * (SPD + kSpeedBase)
inline constexpr int kSearcherSpeed = 500;
inline constexpr int kBombSpeed = 280;

// Homing missiles.
inline constexpr int kMissileLife = 900;  // frames
inline constexpr float kMissileStep = 2.0f;
inline constexpr int kMissileSteerDivisor = 600;
inline constexpr int kMissileDampingDivisor = 12;
inline constexpr int kMissileHitRadiusSquared = 16 * 16;
inline constexpr int kBombBlastRadiusSquared = 120 * 120;
inline constexpr int kEcmRadiusSquared = 160 * 160;
inline constexpr int kSightRadiusSquared = 132 * 132;

// Blast ring radii shown for a bomb's arrival and a missile's hit.
inline constexpr int kBombBlastRadius = 120;
inline constexpr int kMissileBlastRadius = 20;

// The EN of a standing fleet grows by one every kEnRegenerationFrames frames.
inline constexpr int kEnRegenerationFrames = 5;

// Hit-test radii in field units.
inline constexpr int kFleetHitRadius = 16;
inline constexpr int kSearcherHitRadius = 8;
inline constexpr int kMissileHitTestRadius = 12;
inline constexpr int kBaseHitRadius = 64;

// The battle view is 512 pixels square, starting at window pixel 2.
inline constexpr int kViewOrigin = 2;
inline constexpr int kViewCentre = 256;
inline constexpr int kMinimapLeft = 635;
inline constexpr int kMinimapTop = 290;
inline constexpr int kMinimapScale = 20;

inline constexpr uint32_t kOpaqueWhite = 0xffffffff;
inline constexpr float kUnitDepth = 1.0f;
inline constexpr float kSightDepth = 0.0f;

// Speed factors of courses.
inline constexpr int kTurnOnly = 0;
inline constexpr int kHomingCourse = 1;
inline constexpr int kOrdinaryMove = 5;

// Attack kinds beyond the weapon types.
inline constexpr int kAttackMissile = 2;
inline constexpr int kAttackBomb = 3;
inline constexpr int kAttackEcm = 4;
inline constexpr int kAttackRecall = 255;

// A unit slot that holds a fleet (slot 0 is the flagship).
inline constexpr bool IsFleetSlot(int slot) {
    return slot >= 0 && slot < kFleets;
}

}  // namespace battle

}  // namespace skarn::client
