#pragma once

// The rules of the two channel dialogs, on the texts and states of their controls: the creation
// checks in their order, the 100-point rule of the trackbars and the choice of two weapons.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/protocol/opcodes.h"
#include "common/text/text_table.h"

namespace skarn::client {

namespace channel_form {

inline constexpr size_t kMaxNameBytes = skarn::protocol::kMaxNameBytes;
inline constexpr size_t kMaxPasswordBytes = skarn::protocol::kMaxPasswordBytes;
inline constexpr long kMaxEnLimit = 999;
inline constexpr long kWeaponSettingLimit = 255;
inline constexpr int kMinimumTeams = 2;

// The creation dialog's texts as typed.
struct CreationForm {
    std::string name;
    std::array<std::string, skarn::protocol::kTeams> teams;
    std::string password;
    std::string maxEn;
    std::array<std::string, skarn::protocol::kChannelWeaponSettings> settings;
};

// What CreateChannel carries once the form passed.
struct CreationValues {
    int maxEn = 0;
    std::array<int, skarn::protocol::kChannelWeaponSettings> settings{};
};

// The text of the first check that fails, or null when the form passes (values then filled in).
const skarn::text::TextLiteral* CheckCreation(const CreationForm& form, CreationValues& values);

// A number box read as a decimal integer: empty reads 0; anything but digits is no number.
std::optional<long> ReadNumber(std::string_view text);

// The moved trackbar's position so that the three add up to at most the build points.
int BalancedPosition(int moved, int other1, int other2);

// The two checked weapon types in type order, or empty unless exactly two are checked.
std::optional<std::pair<int, int>> ChosenWeapons(
    const std::array<bool, skarn::protocol::kWeaponTypes>& checked);

}  // namespace channel_form

}  // namespace skarn::client
