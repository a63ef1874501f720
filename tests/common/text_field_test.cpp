/*
 * Checks how text enters and leaves message fields. The writer keeps room for a terminator, cuts
 * at whole characters and stops at a zero byte, while the reader also accepts a field filled to
 * its end without a terminator.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/protocol/messages.h"
#include "tests/common/protocol_test_bytes.h"

namespace skarn::protocol {
namespace {

using namespace skarn::protocol::testing;

TEST(TextField, WritingCutsToTheFieldWithoutSplittingACharacter) {
    struct Row {
        std::string name;
        std::string written;
    };
    const std::string kanji = "\x8A\xCD";  // one two-byte character
    // Of the 19 bytes 18 hold text. After 17 letters a two-byte character would need 19, so it is
    // left out whole; after 16 letters it just fits and the "b" is cut.
    const Row rows[] = {
        {std::string(18, 'a'), std::string(18, 'a')},
        {std::string(25, 'a'), std::string(18, 'a')},
        {std::string(17, 'a') + kanji, std::string(17, 'a')},
        {std::string(16, 'a') + kanji + "b", std::string(16, 'a') + kanji},
        {std::string("ab\0cd", 5), "ab"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes bytes = Encode(MemberInfo{0, row.name, 0, 0, 0, 0, 0});
        ASSERT_EQ(bytes.size(), kFixedLength<MemberInfo>);
        // The name starts after the opcode and one byte, at offset 2. Comparing the whole field
        // also checks that the rest is zeros.
        EXPECT_EQ(Bytes(bytes.begin() + 2, bytes.begin() + 21), Field(row.written, 19));
    }
}

TEST(TextField, ReadingStopsAtTheTerminatorOrTheFieldEnd) {
    // A name field without a terminator ends at the field; the bytes after it are other fields.
    Bytes full = Cat({U8s({'I', 1}), Bytes(19, 'n'), U8s({1, 2, 3, 4, 5, 0xB6})});
    // All 19 bytes count as text here, one more than the writer would put in.
    EXPECT_EQ(Decode<MemberInfo>(full)->name, std::string(19, 'n'));
    // Bytes after the terminator are not part of the text.
    Bytes padded = Cat({U8s({'I', 1, 'o', 'k', 0, 'x', 'y'}), Bytes(14, 'z'), U8s({1, 2, 3, 4, 5, 0xB6})});
    EXPECT_EQ(Decode<MemberInfo>(padded)->name, "ok");
}

TEST(TextField, LoginVersionIsTheWholeFieldUpToItsTerminator) {
    struct Row {
        Bytes field;
        std::string version;
    };
    const Row rows[] = {
        {Field("0.357c", 7), "0.357c"},
        {Field("0.357", 7), "0.357"},
        {U8s({'0', '.', '3', '5', '7', 'c', 'X'}), "0.357cX"},
    };
    for (const Row& row : rows) {
        const Bytes bytes = Cat({U8s({'L'}), Field("me", 19), row.field, U8s({0xB3})});
        EXPECT_EQ(Decode<Login>(bytes)->version, row.version);
    }
}

TEST(TextField, ChatTextEndsWithinTheDeclaredLength) {
    // L = 3 without a terminator: the text is those three bytes, never the trailer after them.
    const Bytes chat = U8s({'c', 4, 3, 0, 'a', 'b', 'c', 0x9C});
    EXPECT_EQ(Decode<Chat>(chat)->text, "abc");
    const Bytes early = U8s({'c', 4, 4, 0, 'h', 0, 'x', 'y', 0x9C});
    // L covers four bytes, but the zero ends the text after the first.
    EXPECT_EQ(Decode<Chat>(early)->text, "h");
    const Bytes line = Cat({U8s({'c', 0, 5}), Field("", 19), LE16(2), U8s({'q', 'r', 0x9C})});
    EXPECT_EQ(Decode<ChatLine>(line)->text, "qr");
}

TEST(TextField, ChatWriterStopsAtAZeroByte) {
    // L counts only what is written, "hi" and its terminator, so it is 3 and not 9.
    EXPECT_EQ(Encode(Chat{4, std::string("hi\0there", 8)}), U8s({'c', 4, 3, 0, 'h', 'i', 0, 0x9C}));
}

}  // namespace
}  // namespace skarn::protocol
