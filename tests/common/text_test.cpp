/*
 * Checks the handling of CP932 text, where a character takes one or two bytes. It covers stepping
 * through and cutting strings by character, converting to and from UTF-8 with refusal or
 * replacement of bad input, and the table of program texts in two languages. The language is a
 * global setting that the last test changes and puts back.
 */
#include "common/text/text.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text/encoding.h"
#include "common/text/text_table.h"

namespace skarn {
namespace {

using namespace std::string_literals;

TEST(CText, LeadBytes) {
    for (int byte = 0; byte < 256; ++byte) {
        const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFE);
        EXPECT_EQ(CText::IsLeadByte(static_cast<uint8_t>(byte)), lead) << byte;
    }
}

TEST(CText, ReadCharConsumesOneOrTwoBytes) {
    struct Row {
        std::string text;
        unsigned code;
        size_t consumed;
    };
    const Row rows[] = {
        {"\x82\xA0", 0x82A0, 2}, {"\xE0\x40", 0xE040, 2}, {"A", 'A', 1},     {"\x80", 0x80, 1},
        {"\xA0", 0xA0, 1},       {"\xDF", 0xDF, 1},       {"\xFF", 0xFF, 1}, {"\x82", 0x82, 1},
        {"\x82\0x"s, 0x82, 1},  // a lead byte before the terminator is read alone
    };
    for (const Row& row : rows) {
        size_t position = 0;
        EXPECT_EQ(CText::ReadChar(row.text, position), row.code) << row.code;
        EXPECT_EQ(position, row.consumed);
        // The pointer overload has to agree with the indexed one in both code and distance moved.
        const char* cursor = row.text.c_str();
        EXPECT_EQ(CText::ReadChar(cursor), row.code);
        EXPECT_EQ(cursor, row.text.c_str() + row.consumed);
    }
    EXPECT_EQ(CText::PackChar(0x88, 0x9F), 0x889Fu);
}

TEST(CText, LengthsAndCuts) {
    const std::string text =
        "a\x8A\xCD"
        "b\x8A\xCD";  // a, kanji, b, kanji: 6 bytes, 4 characters
    EXPECT_EQ(CText::ByteLength(text), 6u);
    EXPECT_EQ(CText::ByteLength("ab\0cd"s), 2u);
    EXPECT_EQ(CText::Cut(text, 2), "a");
    // The limit counts bytes. Three bytes hold "a" and the whole first kanji, while a limit of 2
    // would split it and so returns only "a".
    EXPECT_EQ(CText::Cut(text, 3), "a\x8A\xCD");
    EXPECT_EQ(CText::Cut(text, 5),
              "a\x8A\xCD"
              "b");
    EXPECT_EQ(CText::Cut(text, 100), text);
    EXPECT_EQ(CText::Cut("xy\0z"s, 4), "xy");
    // A trail byte can look like a lead byte: 0x8A 0x8A is one character.
    const std::string pair =
        "\x8A\x8A"
        "c";
    EXPECT_EQ(CText::PreviousCharStart(pair, 3), 2u);
    // Byte 1 is 0x8A and looks like a lead byte, yet the character before position 2 starts at 0.
    // Looking at the preceding byte alone would give the wrong start.
    EXPECT_EQ(CText::PreviousCharStart(pair, 2), 0u);
    EXPECT_EQ(CText::PreviousCharStart(pair, 0), 0u);
}

TEST(Encoding, RoundTripsJapanese) {
    // The halfwidth kana, "~" and "\\" are included because Japanese encodings differ on them.
    const std::string utf8 = "＜鯖アナウンス＞ｱ~\\";
    const auto cp932 = skarn::text::Utf8ToCp932(utf8);
    ASSERT_TRUE(cp932);
    EXPECT_EQ(cp932->substr(0, 2), "\x81\x83");  // ＜
    EXPECT_EQ(skarn::text::Cp932ToUtf8(*cp932), utf8);
}

TEST(Encoding, RefusesWhatCp932CannotHold) {
    // The first two are valid UTF-8 without a CP932 form. The last two are broken: a wrong
    // continuation byte and a sequence cut short.
    for (const std::string& utf8 : {"a😀"s, "한국"s, "\xC3\x28"s, "\xE3\x81"s}) {
        EXPECT_FALSE(skarn::text::Utf8ToCp932(utf8)) << utf8;
    }
    EXPECT_FALSE(skarn::text::Cp932ToUtf8("ok\x82"));  // a lead byte without its second byte
}

TEST(Encoding, DisplayReplacesUndecodableBytes) {
    EXPECT_EQ(skarn::text::Cp932ToUtf8ForDisplay("a\x82\xA0"), "aあ");
    // Unlike the strict conversion, this one keeps the good text and puts U+FFFD in place of the
    // lone lead byte.
    EXPECT_EQ(skarn::text::Cp932ToUtf8ForDisplay("a\x82"), "a\xEF\xBF\xBD");
}

TEST(Encoding, CodePointsOfCharacters) {
    EXPECT_EQ(skarn::text::Cp932CharToCodePoint(0x82A0), U'あ');
    EXPECT_EQ(skarn::text::Cp932CharToCodePoint('A'), U'A');
    EXPECT_EQ(skarn::text::Cp932CharToCodePoint(0xB1), U'ｱ');
    // 0xFF cannot be the second byte of a character, so there is no code point to return.
    EXPECT_FALSE(skarn::text::Cp932CharToCodePoint(0x82FF));
}

TEST(TextTable, EveryEntryConvertsAndRoundTripsInBothLanguages) {
    using skarn::text::Language;
    for (const skarn::text::TextLiteral* literal : skarn::text::AllTextLiterals()) {
        for (const Language language : {Language::kJapanese, Language::kEnglish}) {
            // The strict conversion is used so that a text CP932 cannot hold fails here.
            const auto back = skarn::text::Cp932ToUtf8(literal->Cp932(language));
            ASSERT_TRUE(back) << literal->Utf8(language);
            EXPECT_EQ(*back, literal->Utf8(language));
        }
    }
    EXPECT_STREQ(skarn::text::kCreate.c_str(), "\x8D\xEC\x90\xAC");  // 作成
}

TEST(TextTable, TheLanguageSettingPicksTheEntry) {
    using skarn::text::Language;
    skarn::text::SetLanguage(Language::kEnglish);
    EXPECT_STREQ(skarn::text::kCreate.c_str(), "Create");
    EXPECT_EQ(skarn::text::kCreate.Cp932(Language::kJapanese), "\x8D\xEC\x90\xAC");
    // Setting Japanese again matters beyond this test, since the test above expects c_str() to
    // give the Japanese text without choosing a language.
    skarn::text::SetLanguage(Language::kJapanese);
    EXPECT_STREQ(skarn::text::kCreate.c_str(), "\x8D\xEC\x90\xAC");
}

}  // namespace
}  // namespace skarn
