/*
 * Names the control ids of the two dialogs and declares the functions that build their templates.
 * Code that reads or fills a dialog addresses its controls by these ids, and per-team or per-type
 * controls through the arrays, indexed by team or type.
 */
#pragma once

// The lobby's two channel dialogs as data: channel creation and channel entry.

#include <array>

#include "common/protocol/opcodes.h"
#include "engine/dialog/dialog_template.h"

namespace skarn::client {

namespace dialog = engine::dialog;

namespace channel_dialogs {

inline constexpr int kOkButton = 1;
inline constexpr int kCancelButton = 2;
inline constexpr int kMessageArea = 1096;
// Used by both templates, so the id alone does not tell which dialog is open.
inline constexpr int kPassword = 1035;

// Creation.
inline constexpr int kChannelName = 1002;
inline constexpr std::array<int, skarn::protocol::kTeams> kTeamNames = {1030, 1032, 1033, 1034};
inline constexpr int kMaxEn = 1044;
// The ids are not consecutive, so index the array and do not add the type to the first id: 1031 +
// 1 is already a team name box.
inline constexpr std::array<int, skarn::protocol::kChannelWeaponSettings> kWeaponSettings = {
    1031, 1037, 1038, 1039, 1040, 1041, 1042, 1043};
inline constexpr int kFortress = 1047;

// Entry.
inline constexpr int kChannelCaption = 1067;
inline constexpr std::array<int, skarn::protocol::kTeams> kTeamButtons = {1057, 1058, 1059, 1060};
inline constexpr int kAtk = 1048;
inline constexpr int kDef = 1049;
inline constexpr int kSpd = 1050;
inline constexpr int kAtkValue = 1052;
inline constexpr int kDefValue = 1053;
inline constexpr int kSpdValue = 1054;
inline constexpr std::array<int, skarn::protocol::kWeaponTypes> kWeaponBoxes = {1046, 1055, 1056, 1061,
                                                                                1062, 1063, 1064, 1065};
// The most that the three trackbars may add up to; BalancedPosition enforces it.
inline constexpr int kBuildPoints = 100;

dialog::DialogTemplate CreationTemplate();
dialog::DialogTemplate EntryTemplate();

// The value text beside a trackbar.
int ValueLabelOf(int trackbar);

}  // namespace channel_dialogs

}  // namespace skarn::client
