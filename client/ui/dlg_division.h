#pragma once

#include "client/ui/ui_dialog.h"
#include "client/ui/ui_text_box.h"

namespace skarn::client {

// The fleet split panel: shown by the command panel, takes the number of ships to split off the
// selected fleet, sends the request on Enter and hides itself.
class DlgDivision : public UIDialog {
public:
    static constexpr int kWidth = 180;
    static constexpr int kHeight = 60;
    static constexpr int kNumberBytes = 5;
    // The smallest split; a smaller positive number asks for this many.
    static constexpr int kMinimumSplit = 100;
    // The largest count the split request can carry.
    static constexpr int kMaximumSplit = 0xFFFF;

    DlgDivision(int x, int y);
    ~DlgDivision() override;

    UITextBox numberBox;
    int promptLabel;

protected:
    void UpdateContents() override;
    void DrawContents() override;
};

}  // namespace skarn::client
