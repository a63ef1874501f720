// The lobby's channel creation and entry dialogs.

#include <algorithm>
#include <array>
#include <string>

#include "client/battle/battle_state.h"
#include "client/scenes/channel_dialogs.h"
#include "client/scenes/channel_form.h"
#include "client/scenes/lobby_dialog.h"
#include "client/scenes/scene_lobby.h"
#include "engine/dialog/dialog_host.h"

namespace skarn::client {

namespace {

namespace protocol = skarn::protocol;
namespace ids = channel_dialogs;
using dialog::DialogHost;
using dialog::Handle;

// MoveTrackbar relies on there being exactly three entries, all different: leaving out the moved
// one must leave two.
constexpr std::array<int, 3> kTrackbars = {ids::kAtk, ids::kDef, ids::kSpd};

}  // namespace

// Has no case for the init message, so the creation dialog opens with its controls as the template
// made them. Submitting and closing run through the code shared with the entry dialog.
intptr_t SceneLobby::CreateDialogProc(Handle dialog, uint32_t message, uintptr_t wParam, intptr_t) {
    switch (message) {
        case dialog::kCommand:
            return ChannelDialogCommand(dialog, wParam, &SceneLobby::SubmitCreation);
        case dialog::kDestroy:
            ChannelDialogDestroyed(dialog, createDialogWindow_);
            return 0;
        default:
            return 0;
    }
}

intptr_t SceneLobby::EnterDialogProc(Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case dialog::kInitDialog:
            InitialiseEntry(dialog);
            return 1;
        case dialog::kHScroll:
            // For this message lParam holds the id of the trackbar that moved; MoveTrackbar
            // ignores any other id.
            MoveTrackbar(dialog, static_cast<int>(lParam));
            return 0;
        case dialog::kCommand:
            return ChannelDialogCommand(dialog, wParam, &SceneLobby::SubmitEntry);
        case dialog::kDestroy:
            ChannelDialogDestroyed(dialog, enterDialogWindow_);
            return 0;
        default:
            return 0;
    }
}

// Serves both channel dialogs; submit is the member function that reads the form of the one at
// hand. It destroys the dialog when the form is sent, so the handle must not be used after the
// call. The click counts as handled even when submit found a problem and left the dialog open.
intptr_t SceneLobby::ChannelDialogCommand(Handle dialog, uintptr_t wParam,
                                          void (SceneLobby::*submit)(Handle)) {
    if (dialog::HighWord(wParam) != dialog::kClicked) {
        return 0;
    }
    if (dialog::LowWord(wParam) == ids::kOkButton) {
        (this->*submit)(dialog);
        return 1;
    }
    if (dialog::LowWord(wParam) == ids::kCancelButton) {
        DialogHost().Destroy(dialog);
        return 1;
    }
    return 0;
}

void SceneLobby::ChannelDialogDestroyed(Handle dialog, Handle& window) {
    // The member may already be empty, when CloseChannelDialog cleared it before destroying the
    // window, so it is reset only if it still names this dialog. openChannel_ is reset in both
    // cases.
    if (dialog == window) {
        window = dialog::kNoDialog;
    }
    openChannel_ = -1;
}

// Reads the form as text, checks it as a whole, then sends it and closes the dialog. On a problem
// its message is shown and the dialog stays open with the input kept, and nothing is sent.
void SceneLobby::SubmitCreation(Handle dialog) {
    dialog::CDialogHost& host = DialogHost();
    channel_form::CreationForm form;
    form.name = host.GetText(dialog, ids::kChannelName);
    for (int team = 0; team < protocol::kTeams; ++team) {
        form.teams[team] = host.GetText(dialog, ids::kTeamNames[team]);
    }
    form.password = host.GetText(dialog, ids::kPassword);
    form.maxEn = host.GetText(dialog, ids::kMaxEn);
    for (int type = 0; type < protocol::kChannelWeaponSettings; ++type) {
        form.settings[type] = host.GetText(dialog, ids::kWeaponSettings[type]);
    }
    channel_form::CreationValues values;
    // A null result means the form is valid, and only then are the numbers in values used below.
    // The names and the password are sent as typed.
    if (const skarn::text::TextLiteral* problem = channel_form::CheckCreation(form, values)) {
        host.SetText(dialog, ids::kMessageArea, problem->Cp932());
        return;
    }
    protocol::CreateChannel create;
    // Has to be read before the dialog is destroyed: that sets openChannel_ to -1, which would
    // become 255 in this byte.
    create.channel = static_cast<uint8_t>(openChannel_);
    create.name = form.name;
    create.teams = form.teams;
    create.password = form.password;
    create.maxEn = static_cast<uint16_t>(values.maxEn);
    for (int type = 0; type < protocol::kChannelWeaponSettings; ++type) {
        // The dialog allows 0..255, which is the byte's range.
        create.weaponSettings[type] = static_cast<uint8_t>(values.settings[type]);
    }
    create.options = host.IsChecked(dialog, ids::kFortress) ? protocol::kChannelHasBases : 0;
    net_.Send(create);
    // Only the dialog closes here; the lobby shows the new channel when the server's ChannelInfo
    // arrives.
    host.Destroy(dialog);
}

// Takes the channel's caption and team names from the lobby dialog's controls, so openChannel_
// must be set before this dialog is created.
void SceneLobby::InitialiseEntry(Handle dialog) {
    dialog::CDialogHost& host = DialogHost();
    host.SetText(dialog, ids::kChannelCaption,
                 host.GetText(dialogWindow_, lobby_dialog::GroupBox(openChannel_)));
    bool checked = false;
    for (int team = 0; team < protocol::kTeams; ++team) {
        const std::string name = host.GetText(dialogWindow_, lobby_dialog::TeamLabel(openChannel_, team));
        host.SetText(dialog, ids::kTeamButtons[team], name);
        host.ShowControl(dialog, ids::kTeamButtons[team], !name.empty());
        // The first team with a name is preselected: with an empty first name and "Red" second,
        // the second button is checked. Without any named team nothing is checked, and SubmitEntry
        // then sends nothing.
        if (!name.empty() && !checked) {
            host.SetChecked(dialog, ids::kTeamButtons[team], true);
            checked = true;
        }
    }
    for (int trackbar : kTrackbars) {
        // Each trackbar can reach the full number of points by itself; sharing them among the
        // three is left to MoveTrackbar.
        host.SetRange(dialog, trackbar, 0, ids::kBuildPoints);
        host.SetPosition(dialog, trackbar, 0);
        host.SetText(dialog, ids::ValueLabelOf(trackbar), "0");
    }
}

void SceneLobby::MoveTrackbar(Handle dialog, int moved) {
    if (std::find(kTrackbars.begin(), kTrackbars.end(), moved) == kTrackbars.end()) {
        return;
    }
    dialog::CDialogHost& host = DialogHost();
    std::array<int, 2> others{};
    size_t count = 0;
    for (int trackbar : kTrackbars) {
        if (trackbar != moved) {
            // Collects the two trackbars that did not move, in table order: when kDef moves,
            // others holds the positions of kAtk and kSpd.
            others[count++] = host.GetPosition(dialog, trackbar);
        }
    }
    const int position =
        channel_form::BalancedPosition(host.GetPosition(dialog, moved), others[0], others[1]);
    // Only the moved trackbar is set to the balanced position, so the other two keep their values
    // and labels.
    host.SetPosition(dialog, moved, position);
    host.SetText(dialog, ids::ValueLabelOf(moved), std::to_string(position));
}

// Checks the password length first, then the weapons, each with its own message and the dialog
// left open. Only a complete entry stores the weapons, is sent and closes the dialog.
void SceneLobby::SubmitEntry(Handle dialog) {
    dialog::CDialogHost& host = DialogHost();
    const std::string password = host.GetText(dialog, ids::kPassword);
    if (password.size() > channel_form::kMaxPasswordBytes) {
        host.SetText(dialog, ids::kMessageArea, skarn::text::kPasswordTooLong.Cp932());
        return;
    }
    int team = -1;
    // The loop ends at the first checked button; team stays -1 when none is checked.
    for (int t = 0; t < protocol::kTeams && team < 0; ++t) {
        if (host.IsChecked(dialog, ids::kTeamButtons[t])) {
            team = t;
        }
    }
    const int atk = host.GetPosition(dialog, ids::kAtk);
    const int def = host.GetPosition(dialog, ids::kDef);
    const int spd = host.GetPosition(dialog, ids::kSpd);
    std::array<bool, protocol::kWeaponTypes> checked{};
    for (int type = 0; type < protocol::kWeaponTypes; ++type) {
        checked[type] = host.IsChecked(dialog, ids::kWeaponBoxes[type]);
    }
    const auto weapons = channel_form::ChosenWeapons(checked);
    if (!weapons) {
        host.SetText(dialog, ids::kMessageArea, skarn::text::kChooseTwoWeapons.Cp932());
        return;
    }
    // A channel without teams (deleted meanwhile) offers nothing to enter.
    if (team < 0) {
        return;
    }
    {
        BattleState& battle = Battle();
        BattleLock guard(battle.lock);
        // Stored before the entry is sent, because the answer can arrive at once and
        // On(EnterAccepted) reads both types under this lock. Storing them after the send could
        // start the battle with the previous weapons.
        battle.weapon1Type = weapons->first;
        battle.weapon2Type = weapons->second;
    }
    net_.Send(protocol::EnterChannel{
        .channel = static_cast<uint8_t>(openChannel_),
        .team = static_cast<uint8_t>(team),
        .atk = static_cast<uint8_t>(atk),
        .def = static_cast<uint8_t>(def),
        .spd = static_cast<uint8_t>(spd),
        .weapon1 = static_cast<uint8_t>(weapons->first),
        .weapon2 = static_cast<uint8_t>(weapons->second),
        .password = password,
    });
    // Comes last because it resets openChannel_, which the message above still needs.
    host.Destroy(dialog);
}

}  // namespace skarn::client
