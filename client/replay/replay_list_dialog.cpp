/*
 * Shows the recorded battles in a list box and opens the chosen one. The constructor reads the
 * folder once, Show creates the dialog, and its messages come back through Procedure, with Owns
 * telling whether a message belongs to this object. Fill adds the rows in the order of listings_,
 * and PlayChosen relies on that order to turn the selected row into a path.
 */
#include "client/replay/replay_list_dialog.h"

#include <ctime>

#include "client/replay/replay_texts.h"
#include "client/replay/scene_replay.h"
#include "client/shell/scene.h"
#include "common/text/text_table.h"
#include "engine/dialog/dialog_host.h"

namespace skarn::client {

namespace replay {

namespace {

using dialog::ControlKind;
using dialog::DialogHost;

constexpr int kWidth = 260;
constexpr int kHeight = 170;

}  // namespace

dialog::DialogTemplate ReplayListDialog::Template() {
    dialog::DialogTemplate layout;
    layout.caption = text::kReplayListCaption.Cp932();
    layout.width = kWidth;
    layout.height = kHeight;
    // Positions are worked out from the right and bottom edges to leave a margin of 7: Cancel
    // starts at 260 - 57 = 203 and ends at 253, and both buttons end at 149 + 14 = 163 of 170.
    layout.controls = {
        {kList, ControlKind::kList, 7, 7, kWidth - 14, kHeight - 36, "", 0},
        {kPlayButton, ControlKind::kButton, kWidth - 118, kHeight - 21, 50, 14, text::kReplayPlay.Cp932(),
         dialog::kDefaultButton},
        {kCancelButton, ControlKind::kButton, kWidth - 57, kHeight - 21, 50, 14, text::kCancel.Cp932(), 0},
    };
    return layout;
}

std::string ReplayListDialog::Row(const Listing& listing) {
    const std::time_t when = static_cast<std::time_t>(listing.startTime);
    std::tm local{};
    localtime_r(&when, &local);
    char date[32] = {};
    std::strftime(date, sizeof(date), "%y/%m/%d %H:%M:%S", &local);
    return std::string(date) + "  CH" + std::to_string(listing.channel + 1) + " " + listing.channelName +
           "  " + ClockText(listing.length);
}

ReplayListDialog::ReplayListDialog(const std::string& folder) : listings_(ListReplays(folder)) {}

void ReplayListDialog::Show(dialog::Handle owner) {
    // The object's address travels as the creation parameter and returns as lParam of kInitDialog,
    // which is how Owns recognises the dialog before handle_ is set.
    DialogHost().Create(Template(), owner, SceneDialogProc, reinterpret_cast<intptr_t>(this));
}

ReplayListDialog::~ReplayListDialog() {
    // An open dialog must not outlast the object that answers its messages and holds its rows.
    if (IsOpen()) {
        DialogHost().Destroy(handle_);
    }
}

bool ReplayListDialog::Owns(dialog::Handle dialog, uint32_t message, intptr_t lParam) const {
    return (IsOpen() && dialog == handle_) ||
           (message == dialog::kInitDialog && lParam == reinterpret_cast<intptr_t>(this));
}

intptr_t ReplayListDialog::Procedure(dialog::Handle dialog, uint32_t message, uintptr_t wParam) {
    switch (message) {
        case dialog::kInitDialog:
            // From here on Owns matches by handle, so this must be stored for later messages to be
            // recognised.
            handle_ = dialog;
            Fill(dialog);
            return 1;
        case dialog::kCommand:
            if (dialog::HighWord(wParam) != dialog::kClicked) {
                return 0;
            }
            if (dialog::LowWord(wParam) == kPlayButton) {
                PlayChosen();
                return 1;
            }
            if (dialog::LowWord(wParam) == kCancelButton) {
                DialogHost().Destroy(dialog);
                return 1;
            }
            return 0;
        case dialog::kClose:
            DialogHost().Destroy(dialog);
            return 1;
        case dialog::kDestroy:
            // The handle is cleared on this notification rather than beside the Destroy calls, so
            // IsOpen turns false whichever path closed the dialog, and the destructor does not
            // destroy it again.
            handle_ = dialog::kNoDialog;
            return 0;
        default:
            return 0;
    }
}

void ReplayListDialog::Fill(dialog::Handle dialog) {
    dialog::CDialogHost& host = DialogHost();
    for (const Listing& listing : listings_) {
        host.AddRow(dialog, kList, Row(listing));
    }
    // The notice takes row 0 but has no listing behind it, so Play is disabled.
    if (listings_.empty()) {
        host.AddRow(dialog, kList, text::kReplayNoFiles.Cp932());
        host.EnableControl(dialog, kPlayButton, false);
        return;
    }
    host.SetSelection(dialog, kList, 0);
}

void ReplayListDialog::PlayChosen() {
    const int row = DialogHost().GetSelection(handle_, kList);
    // Covers a missing selection, and the notice row too: with no listings, row 0 is already out
    // of range.
    if (row < 0 || row >= static_cast<int>(listings_.size())) {
        return;
    }
    // If the replay does not open, the list stays up for another choice.
    if (OpenReplay(listings_[static_cast<size_t>(row)].path, false)) {
        DialogHost().Destroy(handle_);
    }
}

}  // namespace replay

}  // namespace skarn::client
