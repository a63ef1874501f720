/*
 * Builds the channel creation and channel entry dialogs as lists of control templates. Both
 * functions start from an empty layout, push the controls with fixed positions and initial texts,
 * and return it by value, so they share no state. Controls that other code has to find carry ids
 * from the header; plain captions go through Label. Rows that belong to a team or weapon type are
 * made in loops over parallel tables, which must keep the same order as the id arrays.
 */
#include "client/scenes/channel_dialogs.h"

#include "common/text/text_table.h"

namespace skarn::client {

namespace channel_dialogs {

namespace {

namespace text = skarn::text;
using dialog::ControlKind;
using dialog::ControlTemplate;

// Labels are never addressed.
constexpr int kLabel = -1;

// Gives the caption the shared label id and a fixed height of 9. A static text that must be
// changed later needs an id of its own, as kChannelCaption has.
ControlTemplate Label(int x, int y, int width, const std::string& caption) {
    return {kLabel, ControlKind::kStatic, x, y, width, 9, caption, 0};
}

}  // namespace

dialog::DialogTemplate CreationTemplate() {
    dialog::DialogTemplate layout;
    layout.caption = text::kCreateChannelCaption.Cp932();
    layout.width = 267;
    layout.height = 188;
    auto& c = layout.controls;
    c.push_back(Label(5, 10, 33, text::kChannelNameLabel.Cp932()));
    c.push_back({kChannelName, ControlKind::kEdit, 39, 8, 103, 13, "", 0});
    // Both team tables hold four entries and are indexed up to kTeams, so they have to change
    // together with it.
    const text::TextLiteral* teamLabels[] = {&text::kTeamA, &text::kTeamB, &text::kTeamC, &text::kTeamD};
    const int teamRows[] = {25, 43, 61, 79};
    for (int team = 0; team < skarn::protocol::kTeams; ++team) {
        // The offset of 2 centres a label 9 high beside an edit box 13 high: (13 - 9) / 2 = 2.
        c.push_back(Label(5, teamRows[team] + 2, 33, teamLabels[team]->Cp932()));
        c.push_back({kTeamNames[team], ControlKind::kEdit, 39, teamRows[team], 103, 13, "", 0});
    }
    c.push_back(Label(5, 98, 51, text::kEntryPasswordLabel.Cp932()));
    c.push_back({kPassword, ControlKind::kEdit, 57, 96, 85, 13, "", 0});

    c.push_back(Label(150, 10, 70, text::kMaxEnLabel.Cp932()));
    c.push_back({kMaxEn, ControlKind::kEdit, 221, 8, 36, 13, "500", dialog::kDigitsOnly});
    // Captions and defaults are indexed by weapon setting, in the order of kWeaponSettings. The
    // last two have no caption, yet their boxes are still created and start at "0", so the form
    // has a number for every setting.
    const std::string settingLabels[] = {text::kBeamEnSetting.Cp932(),
                                         text::kRailgunAmmoSetting.Cp932(),
                                         text::kMissileAmmoSetting.Cp932(),
                                         text::kBombAmmoSetting.Cp932(),
                                         "ECM(EN)",
                                         text::kSupplyAmmoSetting.Cp932(),
                                         "",
                                         ""};
    const char* settingDefaults[] = {"18", "120", "20", "14", "220", "16", "0", "0"};
    for (int type = 0; type < skarn::protocol::kChannelWeaponSettings; ++type) {
        // Rows run from 23 for type 0 to 121 for type 7; that last box ends at 134, just above the
        // message area at 138.
        const int row = 23 + 14 * type;
        c.push_back(Label(150, row + 2, 70, settingLabels[type]));
        c.push_back({kWeaponSettings[type], ControlKind::kEdit, 221, row, 36, 13, settingDefaults[type],
                     dialog::kDigitsOnly});
    }

    c.push_back({kLabel, ControlKind::kGroup, 11, 117, 123, 64, text::kOptions.Cp932(), 0});
    c.push_back(
        {kFortress, ControlKind::kCheck, 19, 128, 46, 10, text::kHasBases.Cp932(), dialog::kTextLeft});
    // Starts right of the options group, which ends at 11 + 123 = 134, and ends at 257, flush with
    // the number boxes above (221 + 36).
    c.push_back(
        {kMessageArea, ControlKind::kEdit, 138, 138, 119, 24, "", dialog::kMultiLine | dialog::kReadOnly});
    c.push_back({kOkButton, ControlKind::kButton, 153, 166, 42, 15, text::kCreate.Cp932(), 0});
    c.push_back({kCancelButton, ControlKind::kButton, 207, 166, 42, 15, text::kCancel.Cp932(), 0});
    return layout;
}

dialog::DialogTemplate EntryTemplate() {
    dialog::DialogTemplate layout;
    layout.caption = text::kEnter.Cp932();
    layout.width = 161;
    layout.height = 228;
    auto& c = layout.controls;
    // Has its own id, unlike the labels, so the text can be replaced once the channel is known.
    c.push_back({kChannelCaption, ControlKind::kStatic, 8, 6, 113, 9, "CH", 0});
    c.push_back(Label(8, 20, 42, text::kEnterPasswordLabel.Cp932()));
    c.push_back({kPassword, ControlKind::kEdit, 51, 18, 72, 12, "", 0});
    const int teamRows[] = {32, 44, 57, 70};
    for (int team = 0; team < skarn::protocol::kTeams; ++team) {
        c.push_back({kTeamButtons[team], ControlKind::kRadio, 13, teamRows[team], 138, 11, "", 0});
    }
    const int trackbars[] = {kAtk, kDef, kSpd};
    const char* trackbarLabels[] = {"ATK", "DEF", "SPD"};
    // The value texts have their own row table because their spacing is uneven: they sit 3, 3 and
    // 2 units below the tops of their trackbars at 85, 100 and 115.
    const int valueRows[] = {88, 103, 117};
    for (int i = 0; i < 3; ++i) {
        const int row = 85 + 15 * i;
        c.push_back(Label(3, row + 2, 21, trackbarLabels[i]));
        c.push_back({trackbars[i], ControlKind::kTrackbar, 24, row, 112, 14, "", 0});
        // Taking the id from ValueLabelOf keeps the pairing of trackbar and value text in one
        // place.
        c.push_back({ValueLabelOf(trackbars[i]), ControlKind::kStatic, 138, valueRows[i], 13, 9, "0",
                     dialog::kAlignRight});
    }
    const std::string weaponNames[] = {text::kBeam.Cp932(),
                                       text::kRailgun.Cp932(),
                                       text::kMissile.Cp932(),
                                       text::kBomb.Cp932(),
                                       "ECM",
                                       text::kSupplyDevice.Cp932(),
                                       "",
                                       ""};
    // Indexed by type, not by screen row: even types stand in the left column at 21, odd ones in
    // the right at 86. Type 5 is thus at 86, 156.
    const int weaponRows[] = {135, 135, 145, 146, 154, 156, 164, 166};
    for (int type = 0; type < skarn::protocol::kWeaponTypes; ++type) {
        uint32_t style = 0;
        // Two boxes start checked, so the untouched dialog already meets the rule of exactly two
        // weapons in channel_form::ChosenWeapons.
        if (type == skarn::protocol::weapon::kBeam || type == skarn::protocol::weapon::kMissile) {
            style |= dialog::kChecked;
        }
        // Types after kSupply keep their box and id, so loops over kWeaponBoxes need no special
        // case, but the user cannot tick them.
        if (type >= skarn::protocol::weapon::kSupply + 1) {
            style |= dialog::kDisabled;
        }
        c.push_back({kWeaponBoxes[type], ControlKind::kCheck, type % 2 == 0 ? 21 : 86, weaponRows[type], 57,
                     10, weaponNames[type], style});
    }
    c.push_back(
        {kMessageArea, ControlKind::kEdit, 8, 177, 143, 26, "", dialog::kMultiLine | dialog::kReadOnly});
    c.push_back(
        {kOkButton, ControlKind::kButton, 23, 207, 50, 14, text::kEnter.Cp932(), dialog::kDefaultButton});
    c.push_back({kCancelButton, ControlKind::kButton, 87, 207, 50, 14, text::kCancel.Cp932(), 0});
    return layout;
}

// Expects one of the three trackbar ids; whatever is neither kAtk nor kDef gives kSpdValue.
int ValueLabelOf(int trackbar) {
    return trackbar == kAtk ? kAtkValue : trackbar == kDef ? kDefValue : kSpdValue;
}

}  // namespace channel_dialogs

}  // namespace skarn::client
