/*
 * Types numbers into the division panel and checks the request it sends, how it closes and what it
 * draws. The panel starts hidden and ignores input until it is shown. Return closes it whether or
 * not a request went out, and leaves the box empty and without the focus, so the same panel can be
 * shown again for the next number.
 */
#include "client/ui/dlg_division.h"

#include <gtest/gtest.h>

#include <string>

#include "client/ui/ui_text_box.h"
#include "engine/graphics/graphics.h"
#include "engine/input/text_input.h"
#include "tests/client/ui/ui_fixture.h"

namespace skarn::client {

using engine::CGraphics;
using engine::CTextInput;

namespace {

class DlgDivisionTest : public skarn::test::UiTest {
protected:
    // The number box takes the focus in this update, so keys typed before it would not reach the
    // box.
    void Show() {
        division.visible = true;
        Frame();
        division.Update();
    }
    void Enter(const char* typed) {
        Show();
        TypeKeys(typed);
        Tap(SDL_SCANCODE_RETURN);
        Frame();
        division.Update();
    }

    DlgDivision division{168, 228};
};

TEST_F(DlgDivisionTest, EnterRequestsTheTypedSplitWithAMinimumOfOneHundredAndCloses) {
    struct Case {
        const char* typed;
        int requested;  // 0: nothing sent
    };
    // "40" is raised to 100 and "99999" is cut to 65535, the largest 16-bit value. A zero, an
    // empty box and text that does not start with a digit send nothing and are not raised to the
    // minimum.
    const Case cases[] = {{"250", 250}, {"40", 100},      {"0", 0},        {"", 0},
                          {"x12", 0},   {"65535", 65535}, {"99999", 65535}};
    for (const Case& c : cases) {
        // The panel and the record of sent messages are reused for each case, so without this the
        // requests of earlier cases would be counted again.
        net.Clear();
        Enter(c.typed);
        const auto creates = net.Creates();
        if (c.requested == 0) {
            EXPECT_TRUE(net.sent.empty()) << c.typed;
        } else {
            ASSERT_EQ(creates.size(), 1u) << c.typed;
            EXPECT_EQ(creates[0].count, c.requested) << c.typed;
            EXPECT_EQ(creates[0].sourceUnit, 0) << c.typed;
            EXPECT_EQ(creates[0].newUnit, 1) << c.typed;
            // Exactly two messages leave for each request, 'u' before 'm'.
            EXPECT_EQ(net.Opcodes(), "um") << c.typed;
        }
        EXPECT_FALSE(division.visible) << c.typed;
        EXPECT_STREQ(division.numberBox.Text(), "") << c.typed;
        EXPECT_FALSE(division.numberBox.focused) << c.typed;
        EXPECT_EQ(CTextInput::GetAttached(), nullptr) << c.typed;
    }
}

TEST_F(DlgDivisionTest, TheBoxTakesFiveBytesAtMost) {
    Show();
    TypeKeys("1234567");
    Frame();
    division.Update();
    EXPECT_STREQ(division.numberBox.Text(), "12345");
    EXPECT_TRUE(division.visible) << "only Enter closes the panel";
}

TEST_F(DlgDivisionTest, TheInputMethodIsSwitchedOffWhileTheBoxHasTheFocus) {
    Show();
    EXPECT_FALSE(CTextInput::IsOpen());
    // The chat box keeps the input method it switches on by taking the focus.
    UITextBox chat(nullptr, 8, 30, 496, 250, true);
    // The number box gives up the focus before the chat box takes it, since text input is attached
    // to one box at a time.
    division.numberBox.SetFocus(false);
    chat.SetFocus(true);
    ASSERT_TRUE(CTextInput::IsOpen());
    Frame();
    chat.Update();
    EXPECT_TRUE(CTextInput::IsOpen());
    // Back in the number box, the input method that came on is off again after one frame.
    chat.SetFocus(false);
    division.numberBox.SetFocus(true);
    // Taking the focus opens the input method even for the number box. Its update closes it again,
    // so the check for closed comes only after a frame.
    ASSERT_TRUE(CTextInput::IsOpen());
    Frame();
    division.Update();
    EXPECT_FALSE(CTextInput::IsOpen());
}

TEST_F(DlgDivisionTest, AHiddenPanelTakesNoInput) {
    TypeKeys("250");
    Tap(SDL_SCANCODE_RETURN);
    Frame();
    division.Update();
    EXPECT_TRUE(net.sent.empty());
    EXPECT_STREQ(division.numberBox.Text(), "");
}

TEST_F(DlgDivisionTest, ThePanelIsDrawnWithItsFrameOnlyWhileShown) {
    ASSERT_TRUE(CGraphics::BeginScene());
    // Clearing to black gives the hidden panel a known result: the pixel four steps inside its
    // corner must still be 0.
    CGraphics::ClearTarget(0xFF000000);
    division.Draw();
    EXPECT_EQ(RgbAt(172, 232), 0u) << "hidden";
    Show();
    division.Draw();
    EXPECT_EQ(RgbAt(172, 232), 0xc8c8ffu) << "background";
    EXPECT_EQ(RgbAt(168, 250), 0x6464ffu) << "frame";
    EXPECT_EQ(RgbAt(200, 264), 0xffffffu) << "number box";
    // Counts the pixels in a strip of 152 by 12 that differ from the background. More than 20 show
    // that text was drawn, without tying the test to the exact shape of the letters.
    int promptPixels = 0;
    for (int x = 188; x < 340; ++x) {
        for (int y = 240; y < 252; ++y) {
            promptPixels += RgbAt(x, y) != 0xc8c8ffu ? 1 : 0;
        }
    }
    EXPECT_GT(promptPixels, 20) << "prompt";
    CGraphics::EndScene();
}

}  // namespace

}  // namespace skarn::client
