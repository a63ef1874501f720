/*
 * Checks what was typed or ticked in the channel dialogs, without touching the controls
 * themselves. CheckCreation goes through the creation form and stops at the first failing rule,
 * reading its numbers with ReadNumber and testing them with InRange. BalancedPosition and
 * ChosenWeapons serve the entry dialog and depend only on their arguments.
 */
#include "client/scenes/channel_form.h"

#include <algorithm>
#include <limits>

#include "client/scenes/channel_dialogs.h"

namespace skarn::client {

namespace channel_form {

namespace {

namespace text = skarn::text;

// Longer digit strings are out of every range anyway; this keeps the value from overflowing.
constexpr size_t kMaxDigits = 9;

// Text that is no number and a number beyond the limit fail alike, so both lead to the same
// message.
bool InRange(const std::optional<long>& value, long limit) {
    return value.has_value() && *value >= 0 && *value <= limit;
}

}  // namespace

std::optional<long> ReadNumber(std::string_view digits) {
    if (digits.empty()) {
        return 0;
    }
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // Leading zeros do not count as digits: "0000000012" reads 12. For "000" the search finds
    // nothing, min turns that into the size, and the loop below leaves 0.
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    if (digits.size() - first > kMaxDigits) {
        // Still a number, but larger than the form's limits of 999 and 255, so the range check
        // turns it down.
        return std::numeric_limits<long>::max();
    }
    long value = 0;
    for (size_t i = first; i < digits.size(); ++i) {
        value = value * 10 + (digits[i] - '0');
    }
    return value;
}

// Use values only after a null result: when a weapon setting fails, maxEn and the settings before
// it are already written.
const text::TextLiteral* CheckCreation(const CreationForm& form, CreationValues& values) {
    if (form.name.size() > kMaxNameBytes) {
        return &text::kChannelNameTooLong;
    }
    if (form.name.empty()) {
        return &text::kNameChannel;
    }
    for (const std::string& team : form.teams) {
        if (team.size() > kMaxNameBytes) {
            return &text::kTeamNameTooLong;
        }
    }
    if (std::count_if(form.teams.begin(), form.teams.end(), [](const std::string& t) { return !t.empty(); }) <
        kMinimumTeams) {
        return &text::kAtLeastTwoTeams;
    }
    if (form.password.size() > kMaxPasswordBytes) {
        return &text::kPasswordTooLong;
    }
    const std::optional<long> maxEn = ReadNumber(form.maxEn);
    if (!InRange(maxEn, kMaxEnLimit)) {
        return &text::kMaxEnOutOfRange;
    }
    values.maxEn = static_cast<int>(*maxEn);
    for (size_t type = 0; type < form.settings.size(); ++type) {
        const std::optional<long> setting = ReadNumber(form.settings[type]);
        if (!InRange(setting, kWeaponSettingLimit)) {
            return &text::kAmmoOutOfRange;
        }
        values.settings[type] = static_cast<int>(*setting);
    }
    return nullptr;
}

// Only the moved trackbar gives way. With 50 moved against 40 and 30 the total is 120, so it falls
// back by 20 to 30 and the three make 100.
int BalancedPosition(int moved, int other1, int other2) {
    const int total = moved + other1 + other2;
    return total > channel_dialogs::kBuildPoints
               ? std::max(0, moved - (total - channel_dialogs::kBuildPoints))
               : moved;
}

std::optional<std::pair<int, int>> ChosenWeapons(
    const std::array<bool, skarn::protocol::kWeaponTypes>& checked) {
    int chosen[2] = {};
    int count = 0;
    for (int type = 0; type < skarn::protocol::kWeaponTypes; ++type) {
        if (checked[type]) {
            // A third checked box ends the search at once, which also keeps the index within the
            // two slots.
            if (count == 2) {
                return std::nullopt;
            }
            chosen[count++] = type;
        }
    }
    if (count != 2) {
        return std::nullopt;
    }
    return std::make_pair(chosen[0], chosen[1]);
}

}  // namespace channel_form

}  // namespace skarn::client
