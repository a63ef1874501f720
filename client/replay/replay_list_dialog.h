#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/replay/replay_file.h"
#include "client/replay/replay_recorder.h"
#include "engine/dialog/dialog_template.h"
#include "engine/dialog/dialog_types.h"

namespace skarn::client {

namespace replay {

namespace dialog = engine::dialog;

// The title's list of the recorded battles, newest first, with their date, channel and length; Play
// starts the chosen one.
class ReplayListDialog {
public:
    static constexpr int kPlayButton = 1;
    static constexpr int kCancelButton = 2;
    static constexpr int kList = 1001;

    static dialog::DialogTemplate Template();
    // "26/12/25 07:30:12  CH1 Arena  1:05" in local time.
    static std::string Row(const Listing& listing);

    // Reads the playable files of the folder.
    explicit ReplayListDialog(const std::string& folder = kReplayFolder);
    ~ReplayListDialog();
    ReplayListDialog(const ReplayListDialog&) = delete;
    ReplayListDialog& operator=(const ReplayListDialog&) = delete;

    // Whether a notification of the shared dialog procedure is this dialog's; its first one arrives
    // before the host has given out its handle.
    bool Owns(dialog::Handle dialog, uint32_t message, intptr_t lParam) const;
    intptr_t Procedure(dialog::Handle dialog, uint32_t message, uintptr_t wParam);
    // Opens the list over the owner; the caller keeps the object where Owns finds it first, since the
    // dialog's first notification arrives during this call.
    void Show(dialog::Handle owner);
    bool IsOpen() const { return handle_ != dialog::kNoDialog; }
    const std::vector<Listing>& Listings() const { return listings_; }

private:
    void Fill(dialog::Handle dialog);
    void PlayChosen();

    std::vector<Listing> listings_;
    dialog::Handle handle_ = dialog::kNoDialog;
};

}  // namespace replay

}  // namespace skarn::client
