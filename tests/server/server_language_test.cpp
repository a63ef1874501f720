/*
 * Checks that the server's texts convert to CP932 in both languages, then runs a server set to
 * English and compares the notices and replies its clients receive. Messages collected by
 * UntilEcho pass through ServerTexts, which keeps the server's own chat lines, and Filled builds
 * expected lines from the text table. Echoes set the order: a client's echo shows that its earlier
 * request was handled before the next client is looked at.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "server/lobby/server_texts.h"
#include "tests/support/lobby_helpers.h"
#include "tests/support/server_process.h"

namespace skarn::test {
namespace {

using text::Language;

// A format with a single %s works with the default for second, since snprintf ignores surplus
// arguments.
std::string Filled(const text::TextLiteral& format, const char* first, const char* second = "") {
    char filled[256];
    std::snprintf(filled, sizeof filled, format.Cp932(Language::kEnglish).c_str(), first, second);
    return filled;
}

std::vector<std::string> ServerTexts(const std::vector<protocol::Bytes>& messages) {
    std::vector<std::string> texts;
    for (const protocol::Bytes& message : OfOpcode(messages, protocol::ChatLine::kOpcode)) {
        const auto line = protocol::Decode<protocol::ChatLine>(message);
        if (line->kind == protocol::kChatLineServerMessage) {
            texts.push_back(line->text);
        }
    }
    return texts;
}

TEST(ServerTexts, EveryEntryConvertsInBothLanguagesAndTheAnnouncerFitsANameField) {
    for (const text::TextLiteral* literal : text::AllServerTextLiterals()) {
        for (const Language language : {Language::kJapanese, Language::kEnglish}) {
            EXPECT_FALSE(literal->Cp932(language).empty()) << literal->Utf8(language);
        }
    }
    // Sizes are CP932 bytes, not characters: Japanese must fill exactly 16, English may be
    // shorter.
    EXPECT_EQ(text::kServerAnnouncerName.Cp932(Language::kJapanese).size(), 16u);
    EXPECT_LE(text::kServerAnnouncerName.Cp932(Language::kEnglish).size(), 16u);
}

TEST(ServerLanguage, LanguageOneGivesEnglishNoticesInAChannelAndEnglishReplies) {
    ServerProcess::Options options;
    options.settings = "[Setting]\nPassword=secret\nLanguage=1\n";
    ServerProcess server(options);
    const uint16_t port = server.Port();
    auto member = LoggedInClient(port, "member");
    auto entrant = LoggedInClient(port, "entrant");
    member->Send(ChannelRequest(0, "ch", {"Red", "Blue", "", ""}));
    member->Send(EntryRequest(0, 0));
    ASSERT_TRUE(member->WaitFor(protocol::EnterAccepted::kOpcode));
    UntilEcho(*member, "member in");

    entrant->Send(EntryRequest(0, 1));
    UntilEcho(*entrant, "in");
    EXPECT_EQ(ServerTexts(UntilEcho(*member, "joined")),
              std::vector<std::string>{Filled(text::kEnteredChannelNotice, "entrant", "Blue")});
    // Pins the English wording, which the comparison above cannot do because its expected text
    // comes from the table.
    EXPECT_EQ(Filled(text::kEnteredChannelNotice, "entrant", "Blue"), "entrant has joined (Blue)");
    entrant->Send(protocol::LeaveChannel{});
    UntilEcho(*entrant, "out");
    EXPECT_EQ(ServerTexts(UntilEcho(*member, "left")),
              std::vector<std::string>{Filled(text::kLeftChannelNotice, "entrant")});

    entrant->Send(ChatRequest("/dice"));
    const std::vector<std::string> dice = ServerTexts(UntilEcho(*entrant, "rolled"));
    ASSERT_EQ(dice.size(), 1u);
    // Position 0 makes rfind a prefix test, leaving the rolled value open.
    EXPECT_EQ(dice[0].rfind("entrant rolled the dice: ", 0), 0u) << dice[0];
    entrant->Send(ChatRequest("/login secret"));
    EXPECT_EQ(ServerTexts(UntilEcho(*entrant, "admin")), std::vector<std::string>{"Administrator mode on"});
}

}  // namespace
}  // namespace skarn::test
