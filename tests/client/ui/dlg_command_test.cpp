/*
 * Works the command panel by keys and mouse and reads back the selected command and fleet.
 * Commands are chosen with the left Ctrl key or by button, fleets with the function keys or by
 * button, and the chosen fleet also goes into the battle orders. Fleet 0 can be selected from the
 * start, while the others first need SetFleetAvailable. Left Ctrl with 1 opens the division panel,
 * which the command panel reaches through the pointer given at its construction.
 */
#include "client/ui/dlg_command.h"

#include <gtest/gtest.h>

#include "client/battle/battle_state.h"
#include "client/ui/dlg_division.h"
#include "client/ui/ui_resources.h"
#include "client/ui/ui_text_box.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/input/text_input.h"
#include "engine/sprite/sprite.h"
#include "tests/client/ui/ui_fixture.h"

namespace skarn::client {

using engine::CGraphics;
using engine::CTextInput;

namespace {

class DlgCommandTest : public skarn::test::UiTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, because the texture and both panels
        // live inside its lifetime.
        UiTest::SetUp();
        logo = CTexture::CreateFromFile(SKARN_BIN_DIR "/img/blogo.bmp", 0xFFFFFFFF, false);
        division = std::make_unique<DlgDivision>(168, 228);
        command = std::make_unique<DlgCommand>(520, 294, division.get(), logo);
    }
    void TearDown() override {
        // The command panel goes first, since it was given pointers to both the division panel and
        // the logo.
        command.reset();
        division.reset();
        logo->Release();
        UiTest::TearDown();
    }
    // A key pressed with a Ctrl key held, one frame.
    void ControlKey(SDL_Scancode control, SDL_Scancode key) {
        const Uint16 modifier = control == SDL_SCANCODE_LCTRL ? KMOD_LCTRL : KMOD_RCTRL;
        Key(control, true, modifier);
        Key(key, true, modifier);
        Frame();
        command->Update();
        // The keys are released in a frame of their own, so the next call starts with both up and
        // its press counts as a new one.
        Key(key, false, modifier);
        Key(control, false);
        Frame();
        command->Update();
    }
    void FunctionKey(int number) {
        // SDL numbers the scancodes of F1 to F12 in sequence, so 3 gives F1 + 2, which is F3.
        Tap(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + number - 1));
        Frame();
        command->Update();
    }
    void Available(std::initializer_list<int> fleets) {
        for (const int fleet : fleets) {
            command->SetFleetAvailable(fleet, true);
        }
    }
    // The middle of fleet j's button on screen.
    static int FleetButtonX(int j) { return 520 + (j % 5 + 1) * 16 + 6; }
    // Five buttons make a row and j / 5 drops the remainder. Fleet 7 is in column 2 of row 1, so
    // its x is 520 + 48 + 6 = 574 and its y is 294 + 16 + 234 + 6 = 550.
    static int FleetButtonY(int j) { return 294 + j / 5 * 16 + 234 + 6; }

    CTexture* logo = nullptr;
    std::unique_ptr<DlgDivision> division;
    std::unique_ptr<DlgCommand> command;
};

TEST_F(DlgCommandTest, LeftControlKeysSelectTheCommandsEvenWithAFocusedTextBox) {
    UITextBox box(nullptr, 10, 10, 100, 20, true);
    box.SetFocus(true);
    // Makes sure the box really receives the text input; otherwise the loop would not show that
    // the shortcuts work in spite of it.
    ASSERT_EQ(CTextInput::GetAttached(), box.Text());
    // X stands before Z so that the expected 0 is a change from 1, not a value that might have
    // been there from the start.
    const std::pair<SDL_Scancode, int> keys[] = {
        {SDL_SCANCODE_X, 1}, {SDL_SCANCODE_Z, 0}, {SDL_SCANCODE_C, 2},
        {SDL_SCANCODE_V, 3}, {SDL_SCANCODE_A, 4}, {SDL_SCANCODE_S, 5},
        {SDL_SCANCODE_D, 6}, {SDL_SCANCODE_F, 7}, {SDL_SCANCODE_Q, 8},
    };
    for (const auto& [key, expected] : keys) {
        ControlKey(SDL_SCANCODE_LCTRL, key);
        EXPECT_EQ(command->SelectedCommand(), expected) << SDL_GetScancodeName(key);
    }
    EXPECT_FALSE(division->visible);
    ControlKey(SDL_SCANCODE_LCTRL, SDL_SCANCODE_1);
    EXPECT_TRUE(division->visible);
}

TEST_F(DlgCommandTest, RightControlAndPlainKeysDoNothing) {
    // Starts from command 5, so a wrong reaction to Z, which stands for command 0, would be
    // visible.
    ControlKey(SDL_SCANCODE_LCTRL, SDL_SCANCODE_S);
    ASSERT_EQ(command->SelectedCommand(), 5);
    ControlKey(SDL_SCANCODE_RCTRL, SDL_SCANCODE_Z);
    EXPECT_EQ(command->SelectedCommand(), 5);
    Key(SDL_SCANCODE_Z, true);
    Frame();
    command->Update();
    Key(SDL_SCANCODE_Z, false);
    EXPECT_EQ(command->SelectedCommand(), 5);
    ControlKey(SDL_SCANCODE_RCTRL, SDL_SCANCODE_1);
    EXPECT_FALSE(division->visible);
}

TEST_F(DlgCommandTest, FunctionKeysMoveBetweenFleetNAndNPlusTen) {
    // Function key n stands for fleets n - 1 and n + 9, so F3 switches between 2 and 12. F10
    // stands for 9 and 19 and does nothing until fleet 9 exists.
    Available({2, 12});
    FunctionKey(3);
    EXPECT_EQ(command->SelectedFleet(), 2);
    FunctionKey(3);
    EXPECT_EQ(command->SelectedFleet(), 12);
    FunctionKey(3);
    EXPECT_EQ(command->SelectedFleet(), 2);
    FunctionKey(2);
    EXPECT_EQ(command->SelectedFleet(), 2) << "neither fleet 1 nor fleet 11 exists";
    EXPECT_EQ(Battle().orders.selectedFleet, 2) << "the battle orders follow the selection";
    FunctionKey(10);
    EXPECT_EQ(command->SelectedFleet(), 2);
    Available({9});
    FunctionKey(10);
    EXPECT_EQ(command->SelectedFleet(), 9);
    FunctionKey(1);
    EXPECT_EQ(command->SelectedFleet(), 0);
}

TEST_F(DlgCommandTest, OnlyVisibleFleetButtonsTakeClicks) {
    Available({2});
    Click(FleetButtonX(5), FleetButtonY(5), [&] { command->Update(); });
    EXPECT_EQ(command->SelectedFleet(), 0) << "fleet 5 does not exist";
    Click(FleetButtonX(2), FleetButtonY(2), [&] { command->Update(); });
    EXPECT_EQ(command->SelectedFleet(), 2);
    // The third speed button stands for command 6.
    Click(520 + 16 + 2 * 16 + 6, 294 + 186 + 6, [&] { command->Update(); });
    EXPECT_EQ(command->SelectedCommand(), 6);
    // The four command buttons stand for 0 to 3 and the five speeds for 4 to 8, which is why the
    // third speed is 6. This click lands on the button for command 1.
    Click(520 + 16 + 32, 294 + 60 + 8, [&] { command->Update(); });
    EXPECT_EQ(command->SelectedCommand(), 1);
}

TEST_F(DlgCommandTest, ATapBetweenTwoFramesSelectsASpeedButton) {
    Available({2});
    // Press and release both come before the next frame, so a panel that looked only at the
    // button's state in that frame would miss the click.
    TapClick(520 + 16 + 2 * 16 + 6, 294 + 186 + 6, [&] { command->Update(); });
    EXPECT_EQ(command->SelectedCommand(), 6);
    TapClick(FleetButtonX(2), FleetButtonY(2), [&] { command->Update(); });
    EXPECT_EQ(command->SelectedFleet(), 2);
}

TEST_F(DlgCommandTest, ADestroyedSelectedFleetKeepsTheSelection) {
    Available({2, 3});
    FunctionKey(3);
    ASSERT_EQ(command->SelectedFleet(), 2);
    // Losing the fleet hides its button but leaves the selection and the battle orders at 2 until
    // another fleet is chosen.
    command->SetFleetAvailable(2, false);
    Frame();
    command->Update();
    EXPECT_FALSE(command->fleetButtons[2]->visible);
    EXPECT_EQ(command->SelectedFleet(), 2);
    EXPECT_EQ(Battle().orders.selectedFleet, 2);
    FunctionKey(4);
    EXPECT_EQ(command->SelectedFleet(), 3);
    // 20 and -1 lie just outside the fleet numbers 0 to 19. The test asks only that both calls
    // return without harm.
    command->SetFleetAvailable(20, true);
    command->SetFleetAvailable(-1, true);
}

TEST_F(DlgCommandTest, TheHeadersAndTheButtonsAreDrawn) {
    Available({1});
    ASSERT_TRUE(CGraphics::BeginScene());
    command->Draw();
    CGraphics::EndScene();
    // Eight triangles are four rectangles of two triangles each.
    EXPECT_EQ(command->headerBatch->GetTriangleCount(), 8);
    // Four commands, five speeds and the two fleets that exist.
    EXPECT_EQ(uiSprite->GetTriangleCount(), 2 * 11);
}

}  // namespace

}  // namespace skarn::client
