/*
 * Checks text entry from SDL events to an attached Shift-JIS buffer, and the clipboard beside it.
 * Text, key and composition events go through SDL's queue, and nothing reaches the buffer until
 * the pump runs. Typed text arrives as UTF-8 and is converted before it is inserted, while
 * compositions are kept apart and queried through CTextInput. SDL counts composition positions in
 * characters and CTextInput reports them in Shift-JIS bytes, so the expected numbers differ from
 * the pushed ones.
 */
#include "engine/input/text_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/app/platform.h"
#include "engine/input/clipboard.h"
#include "tests/engine/core/offscreen_fixture.h"
#include "tests/support/sdl_events.h"

namespace skarn::engine {

namespace {

class TextInputTest : public skarn::test::OffscreenEngineTest {
protected:
    void SetUp() override {
        OffscreenEngineTest::SetUp();
        CGraphics::EndScene();
        Attach("", 20);
        ASSERT_NE(CTextInput::GetContext(), nullptr);
        Pump();
    }
    // CTextInput is static and would otherwise keep pointers to this fixture's buffer and offsets,
    // which die with the test.
    void TearDown() override { CTextInput::Detach(); }

    // Puts cursor and anchor at the end of the text, so nothing is selected. The text must fit
    // buffer_ with its terminator.
    void Attach(const char* text, int maxLength) {
        std::memset(buffer_, 0, sizeof buffer_);
        std::strcpy(buffer_, text);
        cursor_ = anchor_ = static_cast<int>(std::strlen(text));
        CTextInput::Attach(buffer_, maxLength, &cursor_, &anchor_);
    }
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
    static void Type(const char* utf8) { Push(skarn::test::TextInputEvent(utf8)); }
    static void Compose(const char* utf8, int start, int length) {
        Push(skarn::test::CompositionEvent(utf8, start, length));
    }
    // Pushes the key-down event alone, without a matching release.
    static void Key(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
        Push(skarn::test::KeyEvent(key, SDL_GetScancodeFromKey(key), modifiers, true));
    }
    static void Pump() { skarn::engine::PumpMessages(); }
    std::string Text() const { return buffer_; }

    char buffer_[64] = {};
    int cursor_ = 0;
    int anchor_ = 0;
};

TEST_F(TextInputTest, TypedUtf8ArrivesAsShiftJisAndUnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(CTextInput::GetAttached(), buffer_);
    Type("a\xE3\x81\x82");  // a, あ
    Type(
        "\xF0\x9F\x98\x80"
        "b%");  // an emoji Shift-JIS cannot hold, then b and %
    Pump();
    EXPECT_EQ(Text(),
              "a\x82\xA0"
              "?b%");
    // One byte for a, two for あ, and one each for the question mark, b and %. The emoji's four
    // UTF-8 bytes become a single question mark.
    EXPECT_EQ(cursor_, 6);
    // The ß has a replacement of its own, "ss", so it does not turn into a question mark.
    Type("Straße");
    Pump();
    EXPECT_EQ(Text(),
              "a\x82\xA0"
              "?b%Strasse");
}

TEST_F(TextInputTest, TwoByteCharacterIntoOneByteOfRoomIsRefusedWhole) {
    Attach("abc", 4);
    Type("\xE4\xBA\x9C");  // 亜
    Pump();
    EXPECT_EQ(Text(), "abc");
    Type("d");
    Pump();
    EXPECT_EQ(Text(), "abcd");
}

TEST_F(TextInputTest, EditingKeysDriveTheEditor) {
    Attach(
        "a\x82\xA0"
        "b",
        20);
    // The cursor goes from 4 to 3, then with Shift to 1 while the anchor stays at 3. Delete
    // therefore removes the two-byte character as a selection.
    Key(SDLK_LEFT);
    Key(SDLK_LEFT, KMOD_LSHIFT);
    Pump();
    EXPECT_EQ(cursor_, 1);
    EXPECT_EQ(anchor_, 3);
    Key(SDLK_DELETE);
    Pump();
    EXPECT_EQ(Text(), "ab");
    Key(SDLK_RIGHT);
    Key(SDLK_BACKSPACE);
    Pump();
    EXPECT_EQ(Text(), "a");
    EXPECT_EQ(cursor_, 1);
}

TEST_F(TextInputTest, ALongCompositionArrivesWholeInTheExtendedEvent) {
    // With this hint set, SDL reports compositions too long for the short event as
    // SDL_TEXTEDITING_EXT.
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT), "1");
    // Twenty kana: more than the short event's 32 bytes hold.
    std::string kana;
    for (int i = 0; i < 20; ++i) {
        kana += "\xE3\x81\x82";  // あ
    }
    SDL_Event event{};
    event.type = SDL_TEXTEDITING_EXT;
    event.editExt.text = SDL_strdup(kana.c_str());  // the pump frees it, as it does SDL's own
    event.editExt.start = 18;
    event.editExt.length = 2;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    Pump();
    char composition[64];
    CTextInput::GetComposition(composition, sizeof composition);
    std::string expected;
    for (int i = 0; i < 20; ++i) {
        expected += "\x82\xA0";
    }
    EXPECT_EQ(std::string(composition), expected);
    // Start 18 and length 2 were given in characters; at two bytes for each kana they become 36
    // and 4.
    EXPECT_EQ(CTextInput::GetTargetStart(), 36);
    EXPECT_EQ(CTextInput::GetClauseLength(36), 4);
    Compose("", 0, 0);
    Pump();
}

TEST_F(TextInputTest, CompositionAndTargetClauseComeFromEditingEvents) {
    Compose("\xE3\x81\xAB\xE3\x81\xBB\xE3\x82\x93\xE3\x81\x94", 2, 2);  // にほんご, target "んご"
    Pump();
    EXPECT_TRUE(CTextInput::IsOpen());
    char composition[16];
    CTextInput::GetComposition(composition, sizeof composition);
    EXPECT_STREQ(composition, "\x82\xC9\x82\xD9\x82\xF1\x82\xB2");
    // The text takes eight bytes and needs a ninth. The result is then empty rather than cut
    // short.
    CTextInput::GetComposition(composition, 8);  // no room for the terminator
    EXPECT_STREQ(composition, "");
    EXPECT_EQ(CTextInput::GetTargetStart(), 4);
    // The target splits the eight bytes into clauses at 0 and 4, each four bytes long. An offset
    // that begins no clause, such as 2 or the end at 8, gives 0.
    EXPECT_EQ(CTextInput::GetClauseLength(0), 4);
    EXPECT_EQ(CTextInput::GetClauseLength(4), 4);
    EXPECT_EQ(CTextInput::GetClauseLength(8), 0);
    EXPECT_EQ(CTextInput::GetClauseLength(2), 0);
    // The input method owns the editing keys while it composes.
    Key(SDLK_BACKSPACE);
    Pump();
    EXPECT_EQ(Text(), "");

    Compose("\xE3\x81\xAB\xE3\x81\xBB", 1, 0);  // にほ, cursor after に, no target
    Pump();
    // Without a target, the target start is the end of the composition, and the whole text counts
    // as one clause from 0. The cursor after one character is byte 2.
    EXPECT_EQ(CTextInput::GetTargetStart(), 4);
    EXPECT_EQ(CTextInput::GetCompositionCursor(), 2);
    EXPECT_EQ(CTextInput::GetClauseLength(0), 4);

    // Committed text goes into the buffer and ends the composition, which resets the target start.
    Type("\xE6\x97\xA5");  // the committed 日
    Pump();
    EXPECT_EQ(Text(), "\x93\xFA");
    EXPECT_EQ(CTextInput::GetTargetStart(), 0);
}

TEST_F(TextInputTest, ClosedInputMethodLetsKeysTypeDirectlyUntilTheNextAttach) {
    EXPECT_TRUE(CTextInput::IsOpen());
    Compose("\xE3\x81\x82", 0, 1);
    Pump();
    CTextInput::Close();
    EXPECT_FALSE(CTextInput::IsOpen());
    EXPECT_EQ(CTextInput::GetTargetStart(), 0);
    EXPECT_FALSE(SDL_IsTextInputActive());
    // With SDL's text input stopped, the key events themselves are turned into characters: Shift
    // gives A and the question mark, the keypad gives its digit, and Ctrl+C enters nothing.
    Key(SDLK_1);
    Key(SDLK_a, KMOD_LSHIFT);
    Key(SDLK_SLASH, KMOD_LSHIFT);
    Key(SDLK_KP_5);
    Key(SDLK_c, KMOD_LCTRL);
    Pump();
    EXPECT_EQ(Text(), "1A?5");
    Attach("", 20);
    EXPECT_TRUE(CTextInput::IsOpen());
    EXPECT_TRUE(SDL_IsTextInputActive());
    // Once text input is active again, the key event enters nothing and the text event does, so a
    // typed character is not entered twice.
    Key(SDLK_1);
    Type("2");
    Pump();
    EXPECT_EQ(Text(), "2");
}

class ClipboardTest : public TextInputTest {
protected:
    void SetUp() override {
        TextInputTest::SetUp();
        // Tried out with real text because a driver may lack a clipboard. A skip in SetUp keeps
        // the test body from running.
        if (SDL_SetClipboardText("probe") != 0 || !SDL_HasClipboardText()) {
            GTEST_SKIP() << "the video driver offers no clipboard";
        }
    }
    // SDL hands over a buffer the caller must release with SDL_free, so the text is copied first.
    // A null result reads as empty.
    static std::string ClipboardUtf8() {
        char* text = SDL_GetClipboardText();
        std::string copy = text != nullptr ? text : "";
        SDL_free(text);
        return copy;
    }
};

TEST_F(ClipboardTest, CopyAndCutPutTheSelectionOnTheClipboardAsUtf8) {
    Attach(
        "a\x82\xA0"
        "b",
        20);
    // The editor reads the offsets through its pointers, so setting the variable is enough to
    // select bytes 1 to 3; the anchor is still at 4.
    cursor_ = 1;
    Key(SDLK_c, KMOD_LCTRL);
    Pump();
    EXPECT_EQ(ClipboardUtf8(),
              "\xE3\x81\x82"
              "b");
    EXPECT_EQ(Text(),
              "a\x82\xA0"
              "b");
    Key(SDLK_x, KMOD_LCTRL);
    Pump();
    EXPECT_EQ(ClipboardUtf8(),
              "\xE3\x81\x82"
              "b");
    EXPECT_EQ(Text(), "a");
    EXPECT_EQ(cursor_, 1);
}

TEST_F(ClipboardTest, PasteDropsLineBreaks) {
    ASSERT_EQ(SDL_SetClipboardText("ab\r\ncd"), 0);
    Key(SDLK_v, KMOD_LCTRL);
    Pump();
    EXPECT_EQ(Text(), "abcd");
    EXPECT_EQ(cursor_, 4);
}

TEST_F(ClipboardTest, GetTextConvertsAndCutsOnACharacterBoundary) {
    ASSERT_EQ(SDL_SetClipboardText("a\xE3\x81\x82\xF0\x9F\x98\x80"
                                   "b"),
              0);
    char text[8];
    ASSERT_TRUE(CClipboard::GetText(text, sizeof text));
    EXPECT_STREQ(text,
                 "a\x82\xA0"
                 "?b");
    // Three bytes leave room for two of text. After "a" only half of the next character would fit,
    // so it is dropped whole.
    ASSERT_TRUE(CClipboard::GetText(text, 3));
    EXPECT_STREQ(text, "a");
    EXPECT_TRUE(CClipboard::SetText("\x93\xFA"));
    EXPECT_EQ(ClipboardUtf8(), "\xE6\x97\xA5");
}

}  // namespace

}  // namespace skarn::engine
