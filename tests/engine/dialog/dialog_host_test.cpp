/*
 * Exercises the dialog host as a user and as other threads would: tests build a sample dialog,
 * send it clicks and typing as SDL events, run frames, then inspect control state and the messages
 * its procedure recorded. Input and posted tasks take effect when a frame pumps them, so checks
 * follow frames. A control must also have been drawn before its rectangle can be asked for or
 * clicked. The recorded messages live in globals that are cleared before each sample dialog is
 * created. The last test uses a host of its own, without window or pump, to check how waiting
 * callers are released.
 */
#include "engine/dialog/dialog_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <epoxy/gl.h>

#include "common/text/encoding.h"
#include "engine/dialog/dialog_attach.h"
#include "engine/input/text_input_device.h"
#include "tests/engine/core/offscreen_fixture.h"
#include "tests/engine/dialog/dialog_driver.h"
#include "tests/support/temp_dir.h"

namespace skarn::engine {

namespace {

using dialog::ControlKind;
using dialog::DialogHost;
using dialog::Handle;

struct Received {
    Handle dialog;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Shared by all dialogs that use Record. SetUp empties it before creating the dialog, so the first
// entry is that dialog's own initialisation.
std::vector<Received> received;
// What Record answers to kClose. With 0 the host goes on to send a click of kIdCancel.
intptr_t closeResult = 0;

intptr_t Record(Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    received.push_back({dialog, message, wParam, lParam});
    return message == dialog::kClose ? closeResult : 0;
}

std::vector<Received> filtered;
// Holds the state at the latest filter call only, so a test has to read it before more text is
// typed.
bool shiftAtFilter = false;

// Swallows 'x' and a plain Enter, as the game's chat input does with line breaks.
intptr_t ChatFilter(Handle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Recorded before the decision, so swallowed messages can be checked too.
    filtered.push_back({dialog, message, wParam, lParam});
    shiftAtFilter = DialogHost().IsShiftHeld();
    // Only the character is swallowed; the kKeyDown for Enter is passed on. With Shift held the
    // '\r' passes as well and breaks the line.
    if (message == dialog::kChar && (wParam == 'x' || (wParam == '\r' && !shiftAtFilter))) {
        return 1;
    }
    return dialog::kPassOn;
}

// The host takes and returns Shift-JIS text while the literals here are UTF-8. A literal must be
// convertible, since value() demands a result.
std::string Cp932(const char* utf8) {
    return skarn::text::Utf8ToCp932(utf8).value();
}

enum Id {
    kLabel = 10,
    kName = 11,
    kDigits = 12,
    kChat = 13,
    kLog = 14,
    kServers = 15,
    kMembers = 16,
    kFortress = 17,
    kTeamA = 18,
    kTeamB = 19,
    kTeamC = 20,
    kOther = 21,
    kAttack = 22,
    kConnect = 1,
    kFrame = 30,
};

dialog::DialogTemplate SampleDialog() {
    dialog::DialogTemplate layout;
    layout.caption = Cp932("接続");
    layout.width = 300;
    layout.height = 220;
    // Positions and sizes are in dialog units. The order of the radio buttons forms their groups:
    // kTeamA to kTeamC belong together until kOther opens a new group with kGroupStart, which is
    // why two of them can start checked.
    layout.controls = {
        {kLabel, ControlKind::kStatic, 5, 5, 100, 9, "label", 0},
        {kName, ControlKind::kEdit, 5, 16, 120, 13, "", 0},
        {kDigits, ControlKind::kEdit, 130, 16, 40, 13, "", dialog::kDigitsOnly},
        {kChat, ControlKind::kEdit, 5, 32, 200, 30, "", dialog::kMultiLine},
        {kLog, ControlKind::kEdit, 5, 66, 200, 30, "", dialog::kMultiLine | dialog::kReadOnly},
        {kServers, ControlKind::kCombo, 210, 5, 80, 60, "", 0},
        {kMembers, ControlKind::kList, 210, 30, 80, 60, "", 0},
        {kFortress, ControlKind::kCheck, 5, 100, 60, 10, "check", 0},
        {kTeamA, ControlKind::kRadio, 5, 112, 60, 10, "A", dialog::kChecked},
        {kTeamB, ControlKind::kRadio, 5, 124, 60, 10, "B", 0},
        {kTeamC, ControlKind::kRadio, 5, 136, 60, 10, "C", dialog::kHidden},
        {kOther, ControlKind::kRadio, 80, 112, 60, 10, "other", dialog::kChecked | dialog::kGroupStart},
        {kAttack, ControlKind::kTrackbar, 80, 130, 100, 14, "", 0},
        {kFrame, ControlKind::kGroup, 200, 100, 90, 60, "group", 0},
        {kConnect, ControlKind::kButton, 100, 190, 50, 14, Cp932("接続"), dialog::kDefaultButton},
    };
    return layout;
}

class DialogHostTest : public skarn::test::OffscreenEngineTest {
protected:
    // This static function hides the one in the base class, so it has to call it itself. The host
    // is attached only if the engine started.
    static void SetUpTestSuite() {
        OffscreenEngineTest::SetUpTestSuite();
        if (started_) {
            dialog::AttachDialogHost();
        }
    }
    static void TearDownTestSuite() {
        // Undoes the setup in reverse: the dialogs are detached while the engine beneath them
        // still exists.
        dialog::DetachDialogHost();
        OffscreenEngineTest::TearDownTestSuite();
    }
    void SetUp() override {
        OffscreenEngineTest::SetUp();
        // The frames run below pump and present by themselves, so the scene is ended first.
        CGraphics::EndScene();
        received.clear();
        filtered.clear();
        closeResult = 0;
        // The 77 comes back as lParam of kInitDialog. Everything Record relies on has to be reset
        // before this call, because creation already sends messages.
        dialog_ = DialogHost().Create(SampleDialog(), dialog::kNoDialog, Record, 77);
        // Gives the dialog time to be drawn, so that its controls have rectangles when the test
        // starts.
        skarn::test::DialogFrames(3);
    }
    void TearDown() override {
        // After the test that destroys the owner itself, this handle is already stale.
        DialogHost().Destroy(dialog_);
        skarn::test::DialogFrames(1);
    }

    // The commands the procedure got for a control, by notification code.
    int Commands(int id, uint16_t code) const {
        int count = 0;
        for (const Received& r : received) {
            // A command packs the control in the low word of wParam and the notification code in
            // the high word; each match adds 1.
            count += r.message == dialog::kCommand && dialog::LowWord(r.wParam) == id &&
                     dialog::HighWord(r.wParam) == code;
        }
        return count;
    }

    // Clicks near the right end, which in a text field lies beyond short contents, so typing
    // continues after them.
    void Focus(int id) { ASSERT_TRUE(skarn::test::ClickControl(dialog_, id, 0.9f)); }

    Handle dialog_ = dialog::kNoDialog;
};

TEST_F(DialogHostTest, CreationInitialisesWithTheParameterAndControlsKeepTheirState) {
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0].message, dialog::kInitDialog);
    EXPECT_EQ(received[0].lParam, 77);
    auto& host = DialogHost();
    EXPECT_EQ(host.GetCaption(dialog_), Cp932("接続"));
    EXPECT_EQ(host.GetText(dialog_, kLabel), "label");
    host.SetText(dialog_, kLabel, Cp932("ロビー人数 : 0人"));
    EXPECT_EQ(host.GetText(dialog_, kLabel), Cp932("ロビー人数 : 0人"));
    EXPECT_TRUE(host.IsChecked(dialog_, kTeamA));
    EXPECT_FALSE(host.IsControlVisible(dialog_, kTeamC));
    // No control has the id 999; asking for its text gives an empty string, not a failure.
    EXPECT_EQ(host.GetText(dialog_, 999), "");

    for (const char* row : {"a", "b", "c"}) {
        host.AddRow(dialog_, kMembers, row);
    }
    // Selects "c". Deleting "a" moves it from 2 to 1, and inserting "z" in front moves it back to
    // 2, so the deletion of row 2 below hits the selected row.
    host.SetSelection(dialog_, kMembers, 2);
    host.DeleteRow(dialog_, kMembers, 0);
    EXPECT_EQ(host.GetSelection(dialog_, kMembers), 1) << "the selection follows its row";
    host.InsertRow(dialog_, kMembers, 0, "z");
    EXPECT_EQ(host.GetRow(dialog_, kMembers, 0), "z");
    EXPECT_EQ(host.GetRowCount(dialog_, kMembers), 3);
    host.DeleteRow(dialog_, kMembers, 2);
    EXPECT_EQ(host.GetSelection(dialog_, kMembers), -1) << "deleting the selected row clears the selection";

    host.AddRow(dialog_, kServers, "127.0.0.1");
    host.AddRow(dialog_, kServers, "example.org:24501");
    host.SetSelection(dialog_, kServers, 1);
    EXPECT_EQ(host.GetText(dialog_, kServers), "example.org:24501") << "a combo's text is its selected row";
    // There are two rows, so index 5 is out of range and clears the selection; it is not cut down
    // to the last row.
    host.SetSelection(dialog_, kServers, 5);
    EXPECT_EQ(host.GetSelection(dialog_, kServers), -1);

    host.SetRange(dialog_, kAttack, 0, 100);
    // Positions outside 0 to 100 are clamped to the nearer end, unlike the selection above.
    host.SetPosition(dialog_, kAttack, 150);
    EXPECT_EQ(host.GetPosition(dialog_, kAttack), 100);
    host.SetPosition(dialog_, kAttack, -4);
    EXPECT_EQ(host.GetPosition(dialog_, kAttack), 0);
    skarn::test::DialogFrames(2);
}

TEST_F(DialogHostTest, DestroyingAnOwnerDestroysItsOwnedDialogsFirst) {
    const Handle owned = DialogHost().Create(SampleDialog(), dialog_, Record);
    // Drops the messages from both creations, so that exactly the two kDestroy messages remain to
    // be counted.
    received.clear();
    DialogHost().Destroy(dialog_);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].dialog, owned);
    EXPECT_EQ(received[0].message, dialog::kDestroy);
    EXPECT_EQ(received[1].dialog, dialog_);
    EXPECT_FALSE(DialogHost().Exists(owned));
    EXPECT_FALSE(DialogHost().Exists(dialog_));
    DialogHost().SetText(dialog_, kLabel, "gone");  // a stale handle does nothing
}

TEST_F(DialogHostTest, ClicksReachTheProcedureAndAutomaticButtonsUpdateThemselves) {
    ASSERT_TRUE(skarn::test::ClickControl(dialog_, kConnect));
    EXPECT_EQ(Commands(kConnect, dialog::kClicked), 1);

    // A tenth of the way across hits the mark at the left: the control is 60 units or 90 pixels
    // wide, so the click lands 9 pixels in.
    ASSERT_TRUE(skarn::test::ClickControl(dialog_, kFortress, 0.1f));
    EXPECT_TRUE(DialogHost().IsChecked(dialog_, kFortress));
    EXPECT_EQ(Commands(kFortress, dialog::kClicked), 1);

    ASSERT_TRUE(skarn::test::ClickControl(dialog_, kTeamB, 0.1f));
    EXPECT_TRUE(DialogHost().IsChecked(dialog_, kTeamB));
    EXPECT_FALSE(DialogHost().IsChecked(dialog_, kTeamA)) << "radio buttons of one group exclude each other";
    EXPECT_TRUE(DialogHost().IsChecked(dialog_, kOther)) << "another group keeps its choice";

    DialogHost().EnableControl(dialog_, kConnect, false);
    // A disabled control is still drawn and has a rectangle, so the click itself succeeds. The
    // count staying at 1 shows that it was ignored.
    ASSERT_TRUE(skarn::test::ClickControl(dialog_, kConnect));
    EXPECT_EQ(Commands(kConnect, dialog::kClicked), 1) << "a disabled button does not answer";
}

TEST_F(DialogHostTest, MovingATrackbarSendsItsPositionAsAScroll) {
    DialogHost().SetRange(dialog_, kAttack, 0, 100);
    ASSERT_TRUE(skarn::test::ClickControl(dialog_, kAttack, 0.75f));
    const int position = DialogHost().GetPosition(dialog_, kAttack);
    // The click at three quarters must land in the upper half. The exact value depends on how the
    // bar is drawn, so only a range is checked.
    EXPECT_GT(position, 50);
    EXPECT_LT(position, 100);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().message, dialog::kHScroll);
    EXPECT_EQ(dialog::HighWord(received.back().wParam), position);
    // The scroll message names its control in lParam, whereas a command carries the id in wParam.
    EXPECT_EQ(received.back().lParam, kAttack);
}

TEST_F(DialogHostTest, TheCandidateWindowGoesToTheFocusedEditsCaret) {
    Focus(kName);
    // Two typed characters push the caret away from the left edge, so a position taken from the
    // field's corner would fail the first comparison below.
    skarn::test::TypeText("ab");
    skarn::test::DialogFrames(2);
    float rectangle[4] = {};
    ASSERT_TRUE(dialog::ControlRectangle(dialog_, kName, rectangle));
    const SDL_Rect placed = skarn::engine::input::PlacedCandidateWindow();
    EXPECT_GT(placed.x, static_cast<int>(rectangle[0]));
    EXPECT_LT(placed.x, static_cast<int>(rectangle[2]));
    // Allows one pixel above the field, as both values are whole pixels taken from fractional
    // positions.
    EXPECT_GE(placed.y, static_cast<int>(rectangle[1]) - 1);
    EXPECT_LT(placed.y, static_cast<int>(rectangle[3]));
}

TEST_F(DialogHostTest, EditsCountTheirLimitInShiftJisBytesAndTransliterateWhatTheyCannotHold) {
    DialogHost().SetTextLimit(dialog_, kName, 5);
    Focus(kName);
    // The characters take 1 + 2 + 2 = 5 bytes, and the third kana would need two more.
    skarn::test::TypeText("aあいう");
    EXPECT_EQ(DialogHost().GetText(dialog_, kName), Cp932("aあい"))
        << "five bytes: a character that does not fit goes";
    EXPECT_GE(Commands(kName, dialog::kEditChange), 1);

    DialogHost().SetText(dialog_, kName, "");
    DialogHost().SetTextLimit(dialog_, kName, 18);
    // The focused field has to take over the emptied text and new limit before typing resumes.
    skarn::test::DialogFrames(2);
    skarn::test::TypeText("b한c");
    EXPECT_EQ(DialogHost().GetText(dialog_, kName), "b?c") << "a character without a Shift-JIS code";
    DialogHost().SetText(dialog_, kName, "");
    DialogHost().SetTextLimit(dialog_, kName, 4);
    skarn::test::DialogFrames(2);
    // In UTF-8 this is five bytes, but after é becomes e it is four and just fits the limit.
    skarn::test::TypeText("José");
    EXPECT_EQ(DialogHost().GetText(dialog_, kName), "Jose") << "accents go; the limit counts converted bytes";
    DialogHost().SetText(dialog_, kName, "");
    DialogHost().SetTextLimit(dialog_, kName, 18);
    skarn::test::DialogFrames(2);
    // A character outside the basic plane turns into a single question mark, not one for each of
    // its code units.
    skarn::test::TypeText("abc😀déf");
    EXPECT_EQ(DialogHost().GetText(dialog_, kName), "abc?def");

    Focus(kDigits);
    skarn::test::TypeText("1a-2");
    EXPECT_EQ(DialogHost().GetText(dialog_, kDigits), "12");
    skarn::test::PressKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    // The digit also shows that Escape left the focus in the field, since nothing clicks it again.
    skarn::test::TypeText("3");
    EXPECT_EQ(DialogHost().GetText(dialog_, kDigits), "123") << "Escape keeps what was typed";
}

TEST_F(DialogHostTest, FiltersSeeKeysAndCharactersFirstAndMaySwallowThem) {
    DialogHost().SetFilter(dialog_, kChat, ChatFilter);
    Focus(kChat);
    // One input event carries three characters, yet the filter judges them one by one and removes
    // just the middle one.
    skarn::test::TypeText("axb");
    EXPECT_EQ(DialogHost().GetText(dialog_, kChat), "ab");

    skarn::test::PressKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    ASSERT_GE(filtered.size(), 2u);
    // Enter reaches the filter as a key press followed by the character '\r', so the key press is
    // the last entry but one.
    const Received& key = filtered[filtered.size() - 2];
    EXPECT_EQ(key.message, dialog::kKeyDown);
    EXPECT_EQ(key.wParam, static_cast<uintptr_t>(dialog::kVkReturn));
    EXPECT_EQ(key.lParam, kChat);
    EXPECT_EQ(filtered.back().message, dialog::kChar);
    EXPECT_EQ(DialogHost().GetText(dialog_, kChat), "ab") << "the swallowed Enter breaks no line";

    // Shift is given as a modifier of the Enter event; no separate event for the Shift key is
    // sent.
    skarn::test::PressKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LSHIFT);
    EXPECT_TRUE(shiftAtFilter);
    skarn::test::TypeText("c");
    EXPECT_EQ(DialogHost().GetText(dialog_, kChat), "ab\r\nc")
        << "Shift+Enter breaks the line, kept as CR LF";
}

TEST_F(DialogHostTest, CodeChangesTheTextOfTheFocusedEditAndAppendsToALog) {
    Focus(kName);
    skarn::test::TypeText("abc");
    DialogHost().SetText(dialog_, kName, "");
    skarn::test::DialogFrames(2);
    // If the focused field went on editing its own copy of the old text, this would give "abcd".
    skarn::test::TypeText("d");
    EXPECT_EQ(DialogHost().GetText(dialog_, kName), "d");

    DialogHost().AppendText(dialog_, kLog, "abc : one\r\n");
    // The lone line feed must stay as it is, whereas a line break typed into a field is stored as
    // CR LF.
    DialogHost().AppendText(dialog_, kLog, Cp932("ログ\n"));
    skarn::test::DialogFrames(2);
    EXPECT_EQ(DialogHost().GetText(dialog_, kLog), "abc : one\r\n" + Cp932("ログ\n"))
        << "the log keeps its bytes";
}

TEST_F(DialogHostTest, TheCloseBoxAsksTheProcedureAndAZeroResultCancels) {
    float rectangle[4] = {};
    ASSERT_TRUE(dialog::ControlRectangle(dialog_, kLabel, rectangle));
    // The close box sits at the right end of the caption, above the client area.
    const float dialogRight =
        rectangle[0] - dialog::DialogUnitsToPixelsX(5) + dialog::DialogUnitsToPixelsX(300);
    skarn::test::PushClick(dialogRight - 8, rectangle[1] - dialog::DialogUnitsToPixelsY(5) - 8);
    // The command is the later of the two messages: the host asks with kClose first and sends
    // kIdCancel on the answer 0.
    ASSERT_TRUE(skarn::test::DialogFramesUntil(
        [&] { return Commands(dialog::kIdCancel, dialog::kClicked) > 0; }, 20));
    bool closed = false;
    for (const Received& r : received) {
        closed = closed || r.message == dialog::kClose;
    }
    EXPECT_TRUE(closed);
}

TEST_F(DialogHostTest, AnotherThreadSendsAndPostsThroughTheQueue) {
    std::atomic<bool> done{false};
    std::string readBack;
    std::atomic<int> posted{0};
    std::thread worker([&] {
        DialogHost().SetText(dialog_, kLabel, "from the network");
        // Reading needs a result from the main thread, so the worker waits here until a frame has
        // handled the request.
        readBack = DialogHost().GetText(dialog_, kLabel);
        DialogHost().Post([&] { posted = 1; });
        DialogHost().PostCommand(dialog_, kConnect);
        done = true;
    });
    // The main thread must keep running frames before it joins. Joining first would block both
    // threads, one waiting for the pump and the other for the thread's end.
    ASSERT_TRUE(skarn::test::DialogFramesUntil([&] { return done.load(); }));
    worker.join();
    // Posted work does not hold up the worker, so done can be set before it has run. One more
    // frame runs it while the captured variables still exist.
    skarn::test::DialogFrames(1);
    EXPECT_EQ(readBack, "from the network");
    EXPECT_EQ(posted.load(), 1);
    EXPECT_EQ(Commands(kConnect, dialog::kClicked), 1);
}

TEST_F(DialogHostTest, AMessageBoxFromAnotherThreadWaitsForTheButtonPressed) {
    // The -1 stands for no answer yet and is overwritten when the call in the thread returns.
    std::atomic<int> answer{-1};
    std::thread network([&] {
        answer = DialogHost().MessageBox(dialog_, Cp932("CH1 a\nを本当に削除していいですか？"),
                                         Cp932("CH削除"), dialog::kBoxYesNo | dialog::kIconQuestion);
    });
    ASSERT_TRUE(skarn::test::DialogFramesUntil([] { return dialog::TopMessageBox() != 0; }));
    const Handle box = dialog::TopMessageBox();
    EXPECT_EQ(DialogHost().GetCaption(box), Cp932("CH削除"));
    skarn::test::DialogFrames(3);
    EXPECT_EQ(answer.load(), -1) << "the thread waits while the box is open";
    // The main thread supplies the frames that let the box be drawn, take the click and release
    // the waiting thread.
    ASSERT_TRUE(skarn::test::ClickControl(box, dialog::kIdNo));
    network.join();
    EXPECT_EQ(answer.load(), dialog::kIdNo);
    EXPECT_EQ(dialog::TopMessageBox(), 0u);
}

// Clicks the box's OK button from inside the nested loop that the main thread runs.
void ClickOkWhenShown() {
    DialogHost().Post([] {
        float rectangle[4] = {};
        const Handle box = dialog::TopMessageBox();
        // The box may not be open yet, or open but not drawn. Posting the task again, instead of
        // looping here, lets the pump go on to the frame that draws it.
        if (box == 0 || !dialog::ControlRectangle(box, dialog::kIdOk, rectangle)) {
            ClickOkWhenShown();
            return;
        }
        skarn::test::PushClick((rectangle[0] + rectangle[2]) / 2, (rectangle[1] + rectangle[3]) / 2);
    });
}

TEST_F(DialogHostTest, AMessageBoxOnTheMainThreadPumpsAndDrawsUntilAnswered) {
    // Has to be queued first, because ShowMessage does not return until the box is answered.
    ClickOkWhenShown();
    EXPECT_EQ(CApplication::ShowMessage(MessageBoxStyle::kIconError, "Error", "%s", "It domain is bad."),
              dialog::kIdOk);
    EXPECT_EQ(dialog::TopMessageBox(), 0u);
}

TEST_F(DialogHostTest, PositionsAreDialogUnitsOfOneAndAHalfByOneAndFiveEighthsPixels) {
    float button[4] = {};
    ASSERT_TRUE(dialog::ControlRectangle(dialog_, kConnect, button));
    // Edges are compared by their distance, which does not depend on where the dialog stands. The
    // width is 50 × 1.5 = 75, and the height 14 × 1.625 = 22.75 is cut to 22.
    EXPECT_EQ(button[2] - button[0], 75.0f) << "50 units across";
    EXPECT_EQ(button[3] - button[1], 22.0f) << "14 units down";
    float label[4] = {};
    ASSERT_TRUE(dialog::ControlRectangle(dialog_, kLabel, label));
    // Each position is cut to whole pixels before the difference is taken: 5 × 1.5 = 7.5 becomes
    // 7, and below, 190 × 1.625 = 308.75 becomes 308 and 8.125 becomes 8.
    EXPECT_EQ(button[0] - label[0], 150.0f - 7.0f) << "x 100 against x 5";
    EXPECT_EQ(button[1] - label[1], 308.0f - 8.0f) << "y 190 against y 5";
}

// The window's own pixel, as the dialogs drew it over a cleared frame.
uint32_t DrawnPixel(int x, int y) {
    // Framebuffer 0 is the window itself. Clearing it to blue first removes what earlier frames
    // left there.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    dialog::DrawDialogs();
    uint8_t rgba[4] = {};
    // OpenGL counts rows from the bottom, so row 0 of the window is read at kScreenHeight - 1.
    glReadPixels(x, skarn::test::kScreenHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return static_cast<uint32_t>(rgba[0]) << 16 | rgba[1] << 8 | rgba[2];
}

TEST_F(DialogHostTest, ABitmapPaintsTheClientAreaAndTextsArePaintedAtPixelPositions) {
    skarn::test::TempDir folder;
    const std::string bitmap = (folder.Path() / "logo.bmp").string();
    // At 64 by 32 pixels the bitmap is smaller than the client area of 150 by 97, which leaves
    // room to check that it is not stretched.
    SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(red, nullptr, SDL_MapRGB(red->format, 255, 0, 0));
    ASSERT_EQ(SDL_SaveBMP(red, bitmap.c_str()), 0);
    SDL_FreeSurface(red);

    dialog::DialogTemplate layout;
    layout.caption = "logo";
    layout.width = 100;
    layout.height = 60;
    layout.backgroundBitmap = bitmap;
    // Text positions are pixels: in dialog units, 20 and 40 would land at 30 and 65. The opaque
    // black background makes the start visible at a single pixel, below the bitmap's 32 rows.
    layout.paintedTexts = {{20, 40, "label", 0xFFFFFFFF, 0xFF000000}};
    // A tiny label at 0, 0 marks the client area's origin, from which the pixel offsets below are
    // counted.
    layout.controls = {{kLabel, ControlKind::kStatic, 0, 0, 1, 1, "", 0}};
    const Handle painted = DialogHost().Create(layout, dialog::kNoDialog, Record);
    skarn::test::DialogFrames(2);
    float origin[4] = {};
    ASSERT_TRUE(dialog::ControlRectangle(painted, kLabel, origin));
    const int x = static_cast<int>(origin[0]);
    const int y = static_cast<int>(origin[1]);
    EXPECT_EQ(DrawnPixel(x + 2, y + 2), 0xFF0000u) << "inside the bitmap";
    EXPECT_EQ(DrawnPixel(x + 63, y + 31), 0xFF0000u) << "its last pixel";
    EXPECT_NE(DrawnPixel(x + 70, y + 20), 0xFF0000u) << "the dialog's face beside it";
    EXPECT_EQ(DrawnPixel(x + 20, y + 40), 0x000000u) << "the text's background starts at its position";
    EXPECT_NE(DrawnPixel(x + 19, y + 39), 0x000000u);
    // TearDown destroys only dialog_, so this second dialog has to go here.
    DialogHost().Destroy(painted);
}

TEST(DialogQueueTest, AbandoningReleasesWaitingCallersAndRefusesLaterOnes) {
    dialog::CDialogHost host;
    std::atomic<bool> returned{false};
    bool ran = false;
    std::thread waiting([&] {
        // Nothing pumps this host, so the call can end only through Abandon, and its task must not
        // run.
        EXPECT_FALSE(host.Send([&] { ran = true; }));
        returned = true;
    });
    // It is not known whether the thread has queued its call yet, so Abandon is repeated until it
    // returns. Early or late, the result has to be false.
    while (!returned) {
        host.Abandon();
        std::this_thread::yield();
    }
    waiting.join();
    // A task left in the queue would run now and set ran, so this shows that abandoning removed
    // it.
    host.Pump();
    EXPECT_FALSE(ran);
    std::thread later([&] {
        EXPECT_FALSE(host.Send([&] { ran = true; }));
        // An abandoned host reports kNoAnswer, so the caller does not wait for a button that
        // nobody can press.
        EXPECT_EQ(host.MessageBox(dialog::kNoDialog, "text", "caption", dialog::kBoxOk), dialog::kNoAnswer);
    });
    later.join();
    EXPECT_FALSE(ran);
}

}  // namespace

}  // namespace skarn::engine
