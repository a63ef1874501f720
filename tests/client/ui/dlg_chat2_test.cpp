/*
 * Drives the chat panel with simulated keys, clicks and wheel turns, and checks the messages it
 * sends and the zoom it sets in the battle view. A step gives the input first, then runs Frame,
 * then Update, where the panel reacts. Sent messages collect in net and are read back as decoded
 * chats or as a string of opcodes. The recipient list is already filled when the panel has been
 * built, so a test that needs teams starts the battle before calling Make.
 */
#include "client/ui/dlg_chat2.h"
#include "common/text/text_table.h"

#include <gtest/gtest.h>

#include <string>

#include "client/battle/battle_state.h"
#include "client/shell/scene.h"
#include "tests/client/ui/ui_fixture.h"

namespace skarn::client {

namespace protocol = skarn::protocol;

namespace {

// The panel at (2, 520): recipient box at (10, 528), chat box at (10, 550), leave button at
// (402, 572), zoom buttons from (194, 530), line-count buttons from (290, 530).
class DlgChat2Test : public skarn::test::UiTest {
protected:
    void Make() { chat = std::make_unique<DlgChat2>(2, 520); }
    // The focus is set again after every panel update, so the next typed text goes to the chat box
    // even when the last click landed elsewhere.
    void Update() {
        chat->Update();
        chat->SetChatFocus(true);
    }
    // The text and the Return key go into the same frame, so one update has to send the complete
    // line.
    void Send(const char* typed) {
        Type(typed);
        Tap(SDL_SCANCODE_RETURN);
        Frame();
        Update();
    }
    std::vector<protocol::Chat> Chats() const { return net.All<protocol::Chat>('c'); }

    std::unique_ptr<DlgChat2> chat;
};

TEST_F(DlgChat2Test, TeamsAAndCGiveThreeItemsAndChoosingCSendsAddresseeTwo) {
    StartBattle({"A", "", "C", ""});
    Make();
    // Teams without a name get no item, so list positions and addressees differ: item 1 carries
    // code 2, the slot of "C".
    ASSERT_EQ(chat->recipientList.ItemCount(), 3);
    EXPECT_EQ(chat->recipientCodes[0], 0);
    EXPECT_EQ(chat->recipientCodes[1], 2);
    EXPECT_EQ(chat->recipientCodes[2], DlgChat2::kEverybody);
    EXPECT_EQ(chat->recipientList.state, 2) << "everybody at first";
    Update();
    Send("hello");
    ASSERT_EQ(Chats().size(), 1u);
    EXPECT_EQ(Chats()[0].addressee, DlgChat2::kEverybody);
    EXPECT_EQ(Chats()[0].text, "hello");
    EXPECT_STREQ(chat->chatBox.Text(), "");

    // The list opens above the box: three items from y 484, item 1 from 498.
    Click(50, 536, [&] { Update(); });
    ASSERT_TRUE(chat->recipientList.open);
    // The items are 14 pixels high, so item 1 covers y 498 to 511 and this click at 504 falls
    // inside it.
    Click(50, 504, [&] { Update(); });
    EXPECT_FALSE(chat->recipientList.open);
    EXPECT_EQ(chat->recipientList.state, 1);
    Send("to C");
    ASSERT_EQ(Chats().size(), 2u);
    EXPECT_EQ(Chats()[1].addressee, 2);
    EXPECT_EQ(Chats()[1].text, "to C");
}

TEST_F(DlgChat2Test, EnterOnAnEmptyBoxSendsNothingAndTheBoxTakes250Bytes) {
    Make();
    Update();
    Tap(SDL_SCANCODE_RETURN);
    Frame();
    Update();
    EXPECT_TRUE(net.sent.empty());
    const std::string block(25, 'w');
    // Eleven blocks of 25 make 275 bytes, so the box is full after the tenth block and the last
    // one is dropped.
    for (int i = 0; i < 11; ++i) {
        Type(block.c_str());
    }
    Frame();
    Update();
    EXPECT_EQ(std::string(chat->chatBox.Text()), std::string(250, 'w'));
    Tap(SDL_SCANCODE_RETURN);
    Frame();
    Update();
    ASSERT_EQ(Chats().size(), 1u);
    EXPECT_EQ(Chats()[0].text.size(), 250u);
}

TEST_F(DlgChat2Test, TheWheelMovesTheZoomWithinOneToFour) {
    struct Case {
        int zoom;
        int notches;  // positive: away from the user
        int expected;
    };
    const Case cases[] = {{4, 1, 4}, {1, -1, 1}, {2, 1, 3}, {3, -1, 2}, {2, 0, 2}};
    Make();
    EXPECT_EQ(Battle().view.zoom, 1);
    for (const Case& c : cases) {
        // The zoom is written directly and followed by a frame without wheel input, so the panel
        // has settled on it before the notch is given.
        Battle().view.zoom = c.zoom;
        Frame();
        Update();
        if (c.notches != 0) {
            Wheel(c.notches);
        }
        Frame();
        Update();
        EXPECT_EQ(Battle().view.zoom, c.expected) << c.zoom << " " << c.notches;
        // Only a real change counts: a notch outwards at 4 or inwards at 1 leaves the zoom as it
        // was and reports false.
        EXPECT_EQ(chat->ZoomChanged(), c.expected != c.zoom);
    }
}

TEST_F(DlgChat2Test, AZoomButtonSetsZoomChangedForThatFrameOnly) {
    Make();
    Frame();
    Update();
    EXPECT_FALSE(chat->ZoomChanged());
    // The button acts on the press, not on the release: the zoom is 2 while it is still held, and
    // the frame with the release reports no further change.
    Button(true, 215, 535);
    Frame();
    Update();
    EXPECT_EQ(Battle().view.zoom, 2);
    EXPECT_TRUE(chat->ZoomChanged());
    Button(false, 215, 535);
    Frame();
    Update();
    EXPECT_FALSE(chat->ZoomChanged());
    EXPECT_EQ(Battle().view.zoom, 2);
}

TEST_F(DlgChat2Test, LineCountButtonsChooseTwentyFifteenTenOrFive) {
    Make();
    EXPECT_EQ(chat->ChatLineCount(), 20);
    // The panel starts at 20 lines, so button 0 comes last, when the count is 15 and its click has
    // to change something. The buttons are 16 pixels apart; button 2 is hit at x 290 + 32 + 8 =
    // 330.
    const std::pair<int, int> buttons[] = {{2, 10}, {3, 5}, {1, 15}, {0, 20}};
    for (const auto& [button, lines] : buttons) {
        Click(290 + 16 * button + 8, 538, [&] { Update(); });
        EXPECT_EQ(chat->ChatLineCount(), lines);
    }
}

TEST_F(DlgChat2Test, TheLeaveButtonSendsLeaveChannelOncePerClick) {
    Make();
    for (int click = 1; click <= 2; ++click) {
        Click(420, 584, [&] { Update(); });
        Frame();
        Update();
        // The extra frame after each click would show a repeated send: the opcodes must be "O"
        // after the first click and "OO" after the second.
        EXPECT_EQ(net.Opcodes(), std::string(static_cast<size_t>(click), 'O'));
    }
    // Pressed on the button and released elsewhere: no leave.
    Button(true, 420, 584);
    Frame();
    Update();
    Button(false, 200, 300);
    Frame();
    Update();
    EXPECT_EQ(net.Opcodes(), "OO");
}

TEST_F(DlgChat2Test, ATapBetweenTwoFramesPressesTheLeaveButton) {
    Make();
    TapClick(420, 584, [&] { Update(); });
    EXPECT_EQ(net.Opcodes(), "O");
    TapClick(290 + 16 * 3 + 8, 538, [&] { Update(); });
    EXPECT_EQ(chat->ChatLineCount(), 5);
}

TEST_F(DlgChat2Test, EnglishTextsAndTheFocusFollowSetChatFocus) {
    skarn::text::SetLanguage(skarn::text::Language::kEnglish);
    Make();
    // Text typed without the focus is dropped, not kept for later: once the focus is back, the box
    // holds "kept" alone.
    chat->SetChatFocus(false);
    Type("lost");
    Frame();
    EXPECT_STREQ(chat->chatBox.Text(), "");
    chat->SetChatFocus(true);
    Type("kept");
    Frame();
    EXPECT_STREQ(chat->chatBox.Text(), "kept");
    EXPECT_GE(chat->leaveButton.label, 0);
}

}  // namespace

}  // namespace skarn::client
