#pragma once

#include <array>
#include <memory>

#include "client/ui/ui_dialog.h"
#include "client/ui/ui_radio.h"

namespace skarn::engine {
class CSprite;
class CTexture;
}  // namespace skarn::engine

namespace skarn::client {

using engine::CSprite;
using engine::CTexture;

class DlgDivision;

// The command panel: the local player's command mode and selected fleet, chosen with its buttons, the
// left-hand Ctrl keys and the function keys. Ctrl+1 shows the fleet split panel.
class DlgCommand : public UIDialog {
public:
    static constexpr int kWidth = 112;
    static constexpr int kHeight = 304;
    static constexpr int kCommands = 4;
    static constexpr int kSpeeds = 5;
    static constexpr int kFleets = 20;
    static constexpr int kHeaders = 4;
    static constexpr int kFirstSpeedCommand = 4;

    // The headers come from the battle's logo texture, which the battle scene loads first; the batch
    // holds its own reference.
    DlgCommand(int x, int y, DlgDivision* divisionPanel, CTexture* logoTexture);
    ~DlgCommand() override;

    int SelectedCommand() const { return selectedCommand; }
    int SelectedFleet() const { return selectedFleet; }
    // Shows or hides a fleet's button; the selection stays where it is.
    void SetFleetAvailable(int fleet, bool available);

    int selectedCommand = 0;
    int selectedFleet = 0;
    std::array<std::unique_ptr<UIRadio>, kCommands> commandButtons;
    std::array<std::unique_ptr<UIRadio>, kSpeeds> speedButtons;
    std::array<std::unique_ptr<UIRadio>, kFleets> fleetButtons;
    DlgDivision* divisionPanel;
    CSprite* headerBatch;

protected:
    void UpdateContents() override;
    void DrawContents() override;

private:
    void HandleControlKeys();
    void HandleFunctionKey();
    // The battle orders read the selection (the fleet split sends from the selected fleet).
    void PublishSelection() const;
};

}  // namespace skarn::client
