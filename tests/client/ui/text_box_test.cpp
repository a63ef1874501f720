/*
 * Drives a text box with injected SDL events and checks its focus, caret, selection, composition
 * and drawn pixels. Input goes through the whole path: an event is queued, Frame pumps it into the
 * text input and the game input, and box.Update then acts on it, so a check made before both calls
 * would see the old state. Drawing is separate: DrawBox opens a scene on a black target, the test
 * reads pixels back, and EndDraw closes the scene. The box is a new one for each test, while the
 * attached text input and UITextBox::lastDrawnCaret are shared beyond a single box.
 */
#include "client/ui/ui_text_box.h"

#include <gtest/gtest.h>

#include <string>

#include "client/shell/scene.h"
#include "engine/font/font.h"
#include "engine/graphics/graphics.h"
#include "engine/input/text_input.h"
#include "engine/input/text_input_device.h"
#include "tests/client/ui/ui_fixture.h"

namespace skarn::client {

using engine::CGraphics;
using engine::CTextInput;

namespace {

// A box at (100, 100), 200 wide: text starts at x 103, the caret of an empty box is at x 105, rows
// 103..118 hold text, caret and selection.
constexpr int kLeft = 100;
constexpr int kTop = 100;
constexpr int kTextX = kLeft + 3;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

class TextBoxTest : public skarn::test::UiTest {
protected:
    // Leaves the scene open so that the caller can read pixels, which makes EndDraw the caller's
    // duty. The failing assertion returns from this helper alone, not from the test that called
    // it.
    void DrawBox() {
        ASSERT_TRUE(CGraphics::BeginScene());
        CGraphics::ClearTarget(0xFF000000);
        box.Draw();
    }
    void EndDraw() { CGraphics::EndScene(); }
    // Adds up the a, b and c widths, the space before the glyph, the glyph and the space after it,
    // which is how far the pen moves. The cast keeps a character above 127 from turning into a
    // negative index.
    static int Advance(const char* text) {
        int width = 0;
        for (; *text != '\0'; ++text) {
            const auto widths = textFont->GetCharWidths(static_cast<unsigned char>(*text));
            width += widths.a + widths.b + widths.c;
        }
        return width;
    }
    // How many pixels of the column range on the row pass the test.
    template <typename Test>
    static int CountOnRow(int y, int fromX, int toX, Test test) {
        int count = 0;
        for (int x = fromX; x < toX; ++x) {
            count += test(RgbAt(x, y)) ? 1 : 0;
        }
        return count;
    }
    // Glyph edges are drawn in grey levels, so letters are told by lightness.
    static bool Dark(uint32_t rgb) {
        // All three channels must be below 0x60, and Light wants all three above 0xA0. A mid grey
        // such as 0x808080 is neither, so the blended edge of a letter counts for no side.
        return ((rgb >> 16) & 0xFF) < 0x60 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60;
    }
    static bool Light(uint32_t rgb) {
        return ((rgb >> 16) & 0xFF) > 0xA0 && ((rgb >> 8) & 0xFF) > 0xA0 && (rgb & 0xFF) > 0xA0;
    }
    // Blue must exceed red by more than 0x30, so white, black and pure greys, whose channels are
    // equal, never count. Reddish is the mirror image, and no colour can pass both.
    static bool Bluish(uint32_t rgb) { return (rgb & 0xFF) > ((rgb >> 16) & 0xFF) + 0x30; }
    static bool Reddish(uint32_t rgb) { return ((rgb >> 16) & 0xFF) > (rgb & 0xFF) + 0x30; }

    UITextBox box{nullptr, kLeft, kTop, 200, 16, true};
};

TEST_F(TextBoxTest, AClickFocusesAndShowsTheCaretAtOnceAClickOutsideRemovesBoth) {
    box.blink = 45;  // a caret in its hidden half would not show without the restart
    Button(true, 150, 110);
    Frame();
    box.Update();
    EXPECT_TRUE(box.focused);
    EXPECT_EQ(CTextInput::GetAttached(), box.Text());
    DrawBox();
    // Column 105 is the caret of the empty box, and column 109 next to it must still be
    // background, so a box filled with black would not pass.
    EXPECT_EQ(RgbAt(kTextX + 2, 110), kBlack) << "caret";
    EXPECT_EQ(RgbAt(kTextX + 6, 110), kWhite);
    EndDraw();
    // The button has to come up first, or the press at (500, 500) would not be a new one.
    Button(false, 150, 110);
    Frame();
    box.Update();
    Button(true, 500, 500);
    Frame();
    box.Update();
    EXPECT_FALSE(box.focused);
    EXPECT_EQ(CTextInput::GetAttached(), nullptr);
    DrawBox();
    EXPECT_EQ(RgbAt(kTextX + 2, 110), kWhite);
    EndDraw();
}

TEST_F(TextBoxTest, TheCandidateWindowFollowsTheCaretOfTheFocusedBox) {
    box.SetFocus(true);
    box.blink = 0;
    DrawBox();
    EndDraw();
    // The window is placed while the box draws, so the position is read after DrawBox and not
    // after Update.
    SDL_Rect placed = engine::input::PlacedCandidateWindow();
    EXPECT_EQ(placed.x, kTextX + 2);
    EXPECT_EQ(placed.y, kTop + 3);
    EXPECT_EQ(placed.h, 16);
    Type("ab");
    Frame();
    box.Update();
    DrawBox();
    EndDraw();
    placed = engine::input::PlacedCandidateWindow();
    // The box is empty for the first placement, so the second differs from it by just the advance
    // of the two letters.
    EXPECT_EQ(placed.x, kTextX + 2 + Advance("ab")) << "after the typed text";
    box.SetFocus(false);
}

TEST_F(TextBoxTest, EnterGivesStateOneForExactlyOneFrameOnlyWhileFocused) {
    // The same key is sent first without focus and then with it, so the focus is what makes the
    // difference.
    Tap(SDL_SCANCODE_RETURN);
    Frame();
    box.Update();
    EXPECT_EQ(box.state, 0) << "not focused";
    box.SetFocus(true);
    Tap(SDL_SCANCODE_RETURN);
    Frame();
    box.Update();
    EXPECT_EQ(box.state, 1);
    // No key is sent for this frame. The state must fall back to 0 by itself, or the code reading
    // it would take one Enter as several.
    Frame();
    box.Update();
    EXPECT_EQ(box.state, 0);
}

TEST_F(TextBoxTest, ShiftLeftFromTheEndOfAbcSelectsCAndDrawsItInverted) {
    box.SetFocus(true);
    Type("abc");
    // Both events are handled in one pump, in queue order: the letters put the caret at 3, then
    // Shift+Left moves it to 2 and leaves the anchor at 3, which selects the one character between
    // them.
    Tap(SDL_SCANCODE_LEFT, KMOD_LSHIFT);
    Frame();
    box.Update();
    EXPECT_EQ(std::string(box.Text()), "abc");
    EXPECT_EQ(box.caret, 2);
    EXPECT_EQ(box.anchor, 3);
    box.blink = 45;  // the caret hidden, so only text and selection are drawn
    // This is a static of the class and may hold the caret of an earlier box. Setting it to the
    // present caret keeps the draw from seeing a caret that has moved.
    UITextBox::lastDrawnCaret = box.caret;
    DrawBox();
    const int selectionLeft = kTextX + Advance("ab");
    const int selectionRight = kTextX + Advance("abc");
    ASSERT_GT(selectionRight, selectionLeft);
    // The selection's background turns black and its letter white; the rest of the box stays as drawn.
    const int span = selectionRight - selectionLeft;
    // Row 103 is the top row of the text area. The three counts require it to be free of letter
    // ink, so each pixel there shows the pure background, black inside the selection and light on
    // both sides.
    EXPECT_EQ(CountOnRow(103, selectionLeft, selectionRight, Dark), span);
    EXPECT_EQ(CountOnRow(103, kTextX, selectionLeft, Light), selectionLeft - kTextX);
    EXPECT_EQ(CountOnRow(103, selectionRight, selectionRight + 10, Light), 10);
    int invertedLetter = 0;
    int plainLetters = 0;
    for (int y = 103; y < 119; ++y) {
        // The letters themselves are looked for over all 16 rows, 103 to 118. The limits are low
        // because the exact shapes depend on the font.
        invertedLetter += CountOnRow(y, selectionLeft, selectionRight, Light);
        plainLetters += CountOnRow(y, kTextX, selectionLeft, Dark);
    }
    EXPECT_GT(invertedLetter, 4);
    EXPECT_GT(plainLetters, 8);
    EndDraw();
}

TEST_F(TextBoxTest, CompositionShowsInItsThreeColoursAfterTheText) {
    box.SetFocus(true);
    Type("ab");
    // Start 1 and length 1 split the composition into "x" before the target, "y" as the target and
    // "z" after it.
    Compose("xyz", 1, 1);  // target clause "y"
    Frame();
    box.Update();
    box.blink = 45;
    UITextBox::lastDrawnCaret = box.caret;
    DrawBox();
    const int compositionLeft = kTextX + Advance("ab");
    const int targetLeft = compositionLeft + Advance("x");
    const int targetRight = targetLeft + Advance("y");
    const int compositionRight = targetRight + Advance("z");
    int lightBlueBefore = 0;
    int lightRed = 0;
    int lightBlueAfter = 0;
    int lightRedElsewhere = 0;
    for (int y = 103; y < 119; ++y) {
        lightBlueBefore += CountOnRow(y, compositionLeft, targetLeft, Bluish);
        lightRed += CountOnRow(y, targetLeft, targetRight, Reddish);
        lightBlueAfter += CountOnRow(y, targetRight, compositionRight, Bluish);
        // Red may appear under the target clause only, so the typed text, the other clauses and 10
        // columns past the end are searched for it too.
        lightRedElsewhere += CountOnRow(y, kTextX, targetLeft, Reddish) +
                             CountOnRow(y, targetRight, compositionRight + 10, Reddish);
    }
    EXPECT_GT(lightBlueBefore, 4);
    EXPECT_GT(lightRed, 4);
    EXPECT_GT(lightBlueAfter, 4);
    EXPECT_EQ(lightRedElsewhere, 0);
    EndDraw();
    CTextInput::Close();
}

TEST_F(TextBoxTest, APercentSignIsTypedAndDrawnAsText) {
    box.SetFocus(true);
    // A printf-style call given this text as its format would read %s and %n as conversions. The
    // four characters must come back unchanged, and the draw has to get through them as well.
    Type("%s%n");
    Frame();
    box.Update();
    EXPECT_EQ(std::string(box.Text()), "%s%n");
    DrawBox();
    EndDraw();
}

TEST_F(TextBoxTest, AHiddenBoxGivesUpTheTextInput) {
    box.SetFocus(true);
    box.visible = false;
    Frame();
    box.Update();
    EXPECT_FALSE(box.focused);
    EXPECT_EQ(CTextInput::GetAttached(), nullptr);
    // With nothing attached, typed text must not reach the buffer of the box that had the focus.
    Type("x");
    Frame();
    EXPECT_EQ(std::string(box.Text()), "");
}

}  // namespace

}  // namespace skarn::client
