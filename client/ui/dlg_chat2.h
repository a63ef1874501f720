#pragma once

#include <array>
#include <memory>

#include "client/ui/ui_button.h"
#include "client/ui/ui_dialog.h"
#include "client/ui/ui_drop_list.h"
#include "client/ui/ui_radio.h"
#include "client/ui/ui_text_box.h"

namespace skarn::client {

// The bottom panel of the battle: chat entry with its recipient list, the leave button, the zoom
// buttons (also the mouse wheel) and how many chat lines the battle view shows.
class DlgChat2 : public UIDialog {
public:
    static constexpr int kWidth = 511;
    static constexpr int kHeight = 77;
    static constexpr int kChatBytes = 250;
    static constexpr int kEverybody = 4;
    static constexpr int kMaxRecipients = 5;
    static constexpr int kZoomButtons = 4;
    static constexpr int kLineCountButtons = 4;
    static constexpr int kMinZoom = 1;
    static constexpr int kMaxZoom = 4;

    // Recipients come from the team names of the battle; the battle's zoom level becomes 1.
    DlgChat2(int x, int y);
    ~DlgChat2() override;

    // The last update changed the zoom level.
    bool ZoomChanged() const;
    int ChatLineCount() const { return chatLineCount; }
    void SetChatFocus(bool focus) { chatBox.SetFocus(focus); }

    UIDropList recipientList;
    std::array<int, kMaxRecipients> recipientCodes{};
    UITextBox chatBox;
    UIButton leaveButton;
    std::array<std::unique_ptr<UIRadio>, kZoomButtons> zoomButtons;
    std::array<std::unique_ptr<UIRadio>, kLineCountButtons> lineCountButtons;
    int zoomAtLastUpdate;
    int chatLineCount = 20;

protected:
    void UpdateContents() override;
    void DrawContents() override;

private:
    void AddRecipients();
};

}  // namespace skarn::client
