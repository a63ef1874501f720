#include <gtest/gtest.h>

#include <string>

#include "client/battle/battle_scene_chat.h"
#include "common/text/encoding.h"

namespace skarn::client {

namespace {

using battle_scene::ChatColour;
using battle_scene::FormatChatLine;
using battle_scene::SplitChatLine;

std::string Sjis(const char* utf8) {
    return skarn::text::Utf8ToCp932(utf8).value();
}

const std::array<std::string, battle::kTeams> kTeams = {"Blue", "Red", "", "Pink"};

TEST(BattleChatFormat, TeamFormOnlyForAnotherTeam) {
    struct Case {
        int target;
        int senderTeam;
        std::string expected;
    };
    const Case cases[] = {
        {1, 0, Sjis("ann(→Red) : hi")},
        {3, 0, Sjis("ann(→Pink) : hi")},
        {0, 0, "ann : hi"},  // to the sender's own team
        {4, 0, "ann : hi"},  // everybody
        {5, 2, "ann : hi"},  // the server
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatChatLine("ann", "hi", c.target, c.senderTeam, kTeams), c.expected) << c.target;
    }
    // A text that looks like a format is shown as typed.
    EXPECT_EQ(FormatChatLine("%s", "%d%n", 1, 0, kTeams), Sjis("%s(→Red) : %d%n"));
}

TEST(BattleChatFormat, PiecesOf38BytesNeverSplitADoubleByteCharacter) {
    const std::string a38(38, 'a');
    const std::string kana = Sjis("あ");  // two bytes
    struct Case {
        std::string line;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"", {}},
        {"short", {"short"}},
        {a38, {a38}},  // 38 / 38 + 1 = 2 pieces, the second empty
        {a38 + "b", {a38, "b"}},
        {std::string(200, 'x'),
         {std::string(38, 'x'), std::string(38, 'x'), std::string(38, 'x'), std::string(38, 'x')}},
        // The character across the cut goes whole into the first piece, which holds 39 bytes.
        {std::string(37, 'a') + kana + "tail", {std::string(37, 'a') + kana, "tail"}},
        // A trail byte that looks like a lead byte is not taken for one.
        {std::string(36, 'a') + Sjis("亜") + kana, {std::string(36, 'a') + Sjis("亜"), kana}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitChatLine(c.line), c.pieces) << c.line;
    }
    std::string kanji;
    for (int i = 0; i < 100; ++i) {
        kanji += kana;
    }
    const std::vector<std::string> pieces = SplitChatLine(kanji);
    ASSERT_EQ(pieces.size(), 4u);
    for (const std::string& piece : pieces) {
        EXPECT_EQ(piece.size(), 38u);
    }
}

TEST(BattleChatFormat, ColourOfTheSenderTeamOrOfTheCode) {
    EXPECT_EQ(ChatColour(0, 1), 0xffffbd18u);
    EXPECT_EQ(ChatColour(3, 2), 0xff63bd31u);
    EXPECT_EQ(ChatColour(4, 2), 0xffffffffu);
    EXPECT_EQ(ChatColour(5, 0), 0xff00ffffu);
    EXPECT_EQ(ChatColour(1, 7), 0xffffffffu) << "a sender outside the teams";
}

}  // namespace

}  // namespace skarn::client
