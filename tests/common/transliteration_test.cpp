#include "common/text/transliteration.h"

#include <gtest/gtest.h>

#include "common/text/encoding.h"

namespace {

std::string Cp932(const char* utf8) {
    return skarn::text::Utf8ToCp932(utf8).value();
}

TEST(Transliteration, SystemTextBecomesCp932WithoutLosingAnyCharacter) {
    struct Case {
        const char* utf8;
        std::string cp932;
    };
    const Case cases[] = {
        {"é", "e"},
        {"ü", "u"},
        {"ß", "ss"},
        {"José", "Jose"},
        {"ÆØÅ æøå Œ ł", "AEOA aeoa OE l"},
        {"Ω", Cp932("Ω")},  // Greek capitals are Shift-JIS characters
        {"😀", "?"},
        {"😀😀", "??"},
        {"한국", "??"},
        {"今日は良い天気ですね。", Cp932("今日は良い天気ですね。")},
        {"abc😀déf", "abc?def"},
        {"ｱｲｳ 全角ＡＢＣ ～", Cp932("ｱｲｳ 全角ＡＢＣ ～")},
        {"e\xCC\x81", "e"},      // e and a combining acute accent
        {"〜−", Cp932("～－")},  // the JIS wave dash and minus become their Shift-JIS forms
        {"a\xFF"
         "b",
         "a?b"},
        {"a\xC3"
         "b",
         "a?b"},  // a cut sequence costs one "?" and keeps what follows
        {"\xF0\x9F\x98", "?"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(skarn::text::Utf8ToCp932Transliterated(c.utf8), c.cp932) << c.utf8;
    }
}

TEST(Transliteration, WidgetsHoldTheTransliteratedTextAsUtf8) {
    EXPECT_EQ(skarn::text::TransliteratedUtf8("Zoë 😀 あ"), "Zoe ? あ");
}

}  // namespace
