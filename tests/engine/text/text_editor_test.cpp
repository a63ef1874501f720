/*
 * Checks the editor that works directly on a caller's Shift-JIS buffer and on the caller's cursor
 * and anchor, all handed over as pointers by Attach. Offsets count bytes, and the bytes between
 * cursor and anchor are the selection. The tests set up a text with both offsets, run an
 * operation, and read the result from their own variables. A two-byte character must never be
 * split, whether by a move, an erasure, a length limit or a paste.
 */
#include "engine/input/text_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace skarn::engine {

namespace {

// "a", the two-byte "あ", "b".
constexpr char kMixed[] =
    "a\x82\xA0"
    "b";
constexpr char kKanji[] = "\x88\x9F";  // 亜

class TextEditorTest : public ::testing::Test {
protected:
    // The text must fit buffer_ with its terminator. maxLength counts text bytes without the
    // terminator, so a buffer needs at least maxLength + 1 bytes.
    void Attach(const char* text, int maxLength, int cursor, int anchor) {
        std::memset(buffer_, 0, sizeof buffer_);
        std::strcpy(buffer_, text);
        cursor_ = cursor;
        anchor_ = anchor;
        editor_.Attach(buffer_, maxLength, &cursor_, &anchor_);
    }
    std::string Text() const { return buffer_; }

    char buffer_[64] = {};
    int cursor_ = 0;
    int anchor_ = 0;
    CTextEditor editor_;
};

TEST_F(TextEditorTest, MoveLeftStepsOverWholeCharacters) {
    Attach(kMixed, 20, 4, 4);
    // The character boundaries of kMixed are 0, 1, 3 and 4. Offset 2 lies inside the two-byte
    // character and is skipped; a further move at 0 stays there.
    for (const int expected : {3, 1, 0, 0}) {
        editor_.MoveLeft(false);
        EXPECT_EQ(cursor_, expected);
        EXPECT_EQ(anchor_, expected);
    }
}

TEST_F(TextEditorTest, MoveRightStepsOverWholeCharactersAndShiftKeepsTheAnchor) {
    Attach(kMixed, 20, 0, 0);
    for (const int expected : {1, 3, 4, 4}) {
        editor_.MoveRight(true);
        EXPECT_EQ(cursor_, expected);
        EXPECT_EQ(anchor_, 0);
    }
}

TEST_F(TextEditorTest, BackspaceAtTheStartDoesNothingEvenWithASelection) {
    // Bytes 0 to 2 are selected, but with the cursor at 0 Backspace leaves them alone. Delete with
    // the same offsets removes them, as the last row of EditingTable shows.
    Attach(kMixed, 20, 0, 3);
    editor_.Backspace();
    EXPECT_EQ(Text(), kMixed);
    EXPECT_EQ(cursor_, 0);
    EXPECT_EQ(anchor_, 3);
}

TEST_F(TextEditorTest, EditingTable) {
    struct Case {
        const char* name;
        int cursor;
        int anchor;
        void (CTextEditor::*operation)();
        std::string text;
        // Expected for cursor and anchor alike, since an edit collapses the selection. Deleting
        // with cursor 0 and anchor 3 leaves "b" and both at 0.
        int position;
    };
    const Case cases[] = {
        {"backspace over two-byte character", 3, 3, &CTextEditor::Backspace, "ab", 1},
        {"backspace removes selection", 4, 1, &CTextEditor::Backspace, "a", 1},
        {"delete two-byte character", 1, 1, &CTextEditor::Delete, "ab", 1},
        {"delete at end does nothing", 4, 4, &CTextEditor::Delete, kMixed, 4},
        {"delete selection to the end", 4, 1, &CTextEditor::Delete, "a", 1},
        {"delete selection backwards", 0, 3, &CTextEditor::Delete, "b", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Attach(kMixed, 20, c.cursor, c.anchor);
        (editor_.*c.operation)();
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(cursor_, c.position);
        EXPECT_EQ(anchor_, c.position);
    }
}

TEST_F(TextEditorTest, InsertCharIgnoresControlBytesAndErasesOnEight) {
    Attach("ab", 20, 2, 2);
    for (const unsigned char control : {13, 27, 127, 9, 10, 0}) {
        editor_.InsertChar(control);
    }
    EXPECT_EQ(Text(), "ab");
    // Code 8 is the one control byte here that acts: it erases like Backspace.
    editor_.InsertChar(8);
    EXPECT_EQ(Text(), "a");
    editor_.InsertChar('%');
    EXPECT_EQ(Text(), "a%");
    EXPECT_EQ(cursor_, 2);
}

TEST_F(TextEditorTest, InsertInTheMiddleReplacesTheSelection) {
    // Bytes 1 and 2, "bc", are selected; both offsets end up behind the inserted X.
    Attach("abcd", 20, 3, 1);
    editor_.InsertText("X");
    EXPECT_EQ(Text(), "aXd");
    EXPECT_EQ(cursor_, 2);
    EXPECT_EQ(anchor_, 2);
}

TEST_F(TextEditorTest, TwoByteCharacterThatDoesNotFitIsRefusedWhole) {
    Attach("abc", 4, 3, 3);
    // Three bytes plus two exceed the limit of four, so neither byte goes in, while the single
    // byte "d" still fits.
    editor_.InsertText(kKanji);
    EXPECT_EQ(Text(), "abc");
    editor_.InsertText("d");
    EXPECT_EQ(Text(), "abcd");
    editor_.InsertText("e");
    EXPECT_EQ(Text(), "abcd");
    // A lone lead byte from a character message is half a character.
    Attach("", 4, 0, 0);
    editor_.InsertChar(0x88);
    EXPECT_EQ(Text(), "");
}

TEST_F(TextEditorTest, InsertionStopsAtTheFirstCharacterThatDoesNotFit) {
    Attach("", 5, 0, 0);
    // "ab" and the first kanji take four of five bytes and the second kanji needs two. The "c"
    // would fit the free byte but is not tried once a character was refused. The literal is split
    // because \x9F followed by c would be read as one longer escape.
    editor_.InsertText(
        "ab"
        "\x88\x9F"
        "\x88\x9F"
        "c");
    EXPECT_EQ(Text(), "ab\x88\x9F");
    EXPECT_EQ(cursor_, 4);
}

TEST_F(TextEditorTest, PasteDropsLineBreaksAndControlBytes) {
    Attach("", 20, 0, 0);
    editor_.Paste("ab\r\ncd");
    EXPECT_EQ(Text(), "abcd");
    EXPECT_EQ(cursor_, 4);
    // Byte 8 is dropped here; it does not erase the "d" as InsertChar(8) would.
    editor_.Paste("\x08x\t");
    EXPECT_EQ(Text(), "abcdx");
}

TEST(TextEditorPasteTest, PasteIsCutOnACharacterBoundary) {
    std::string buffer(400, '\0');
    int cursor = 0;
    int anchor = 0;
    CTextEditor editor;
    // The field takes 300 bytes, so the paste limit is what cuts the text, not the field's own
    // length.
    editor.Attach(buffer.data(), 300, &cursor, &anchor);
    // A two-byte character across the 255-byte limit is left out whole.
    std::string clipboard(300, 'z');
    // The lead byte falls on index 254, the last one within 255 bytes, and its second byte on 255,
    // just outside.
    clipboard.replace(254, 2, kKanji);
    editor.Paste(clipboard);
    EXPECT_EQ(std::string(buffer.c_str()), std::string(254, 'z'));
    EXPECT_EQ(cursor, 254);
}

TEST_F(TextEditorTest, SelectedTextIsCutToTheTransferLimit) {
    // The cursor may stand before the anchor: 1 and 4 select bytes 1 to 3. Equal offsets select
    // nothing.
    Attach(kMixed, 20, 1, 4);
    EXPECT_EQ(editor_.SelectedText(),
              "\x82\xA0"
              "b");
    Attach(kMixed, 20, 2, 2);
    EXPECT_EQ(editor_.SelectedText(), "");
}

TEST_F(TextEditorTest, StaleOffsetsAreKeptInsideTheText) {
    // On a two-byte text, 50 is taken as 2 and -3 as 0, so Delete sees the whole text selected.
    Attach("ab", 20, 50, -3);
    editor_.Delete();
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(cursor_, 0);
}

TEST(TextEditorDetachedTest, EveryOperationDoesNothingWithoutABuffer) {
    CTextEditor editor;
    editor.InsertChar('a');
    editor.InsertText("abc");
    editor.Backspace();
    editor.Delete();
    editor.MoveLeft(false);
    editor.MoveRight(true);
    editor.Paste("x");
    EXPECT_EQ(editor.GetAttached(), nullptr);
    EXPECT_EQ(editor.SelectedText(), "");
}

}  // namespace

}  // namespace skarn::engine
