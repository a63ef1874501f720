// Client bytes reach the log file, standard output and the operator's screen only escaped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/protocol/messages.h"
#include "server/log/server_log.h"
#include "tests/support/lobby_helpers.h"
#include "tests/support/server_process.h"
#include "tests/support/test_client.h"

namespace skarn::test {
namespace {

using server::EscapeControlBytes;

struct EscapeCase {
    std::string text;
    std::string escaped;
};

// GoogleTest calls this to name a parameter. It prints the escaped form, so raw control bytes
// don't reach the test output.
void PrintTo(const EscapeCase& c, std::ostream* out) {
    *out << c.escaped;
}

class EscapeTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, ControlBytesBecomeVisibleAndEverythingElseStays) {
    EXPECT_EQ(EscapeControlBytes(GetParam().text), GetParam().escaped);
}

// The cases sit on both sides of the limits: 0x7F is escaped but 0x7E and the space stay. The text
// with a zero byte needs its length given, since a plain literal would end at that byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, EscapeTest,
    testing::Values(EscapeCase{"", ""}, EscapeCase{"plain name 1", "plain name 1"},
                    EscapeCase{"a\nb", "a\\x0ab"}, EscapeCase{"\r\t", "\\x0d\\x09"},
                    EscapeCase{"\x1b[2J", "\\x1b[2J"}, EscapeCase{"\x7f~ ", "\\x7f~ "},
                    EscapeCase{std::string("\0x", 2), "\\x00x"},
                    // Shift-JIS pairs, trail bytes 0x40 and 0x7E among them, are left whole.
                    EscapeCase{"\x82\xa0\x81\x40\x83\x7e\x80\xff", "\x82\xa0\x81\x40\x83\x7e\x80\xff"}));

constexpr char kForgedName[] = "ev\nil\r\x1b[2Jx";
constexpr char kEscapedName[] = "ev\\x0ail\\x0d\\x1b[2Jx";

bool AnyRawControlByte(const std::string& text) {
    for (const char character : text) {
        // Without the cast, a signed char such as 0x82 would be -126, less than 0x20, and would
        // count as a control byte.
        const auto byte = static_cast<unsigned char>(character);
        // Newline and tab pass, because the server itself puts them between lines and list
        // entries.
        if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

TEST(LogEscapeTest, ClientNamesAndChannelNamesShowEscapedInTheLogFileAndOnStandardOutput) {
    ServerProcess::Options options;
    options.settings = "[Setting]\nBossCommand=/tqii-\n";
    ServerProcess server(options);
    auto evil = LoggedInClient(server.Port(), kForgedName);
    auto other = LoggedInClient(server.Port(), "other");
    // The newline in the channel name would start a line that looks like the close of connection
    // #9 if it were written raw.
    evil->Send(ChannelRequest(0, std::string("c\n#9 Close\x1b[31m"), {"A", "B", "", ""}));
    ASSERT_TRUE(server.WaitForLine("Create CH"));
    server.SendConsoleLine("/list");
    ASSERT_TRUE(server.WaitForLine("1:other"));

    const std::string escapedLogin = std::string("#0 Login (Name = ") + kEscapedName + ")";
    EXPECT_TRUE(server.WaitForLine(escapedLogin));
    EXPECT_TRUE(server.WaitForLine("#0 Create CH (#1 c\\x0a#9 Close\\x1b[31m)"));
    // The list keeps the server's own tab between entries.
    EXPECT_TRUE(server.WaitForLine(std::string("0:") + kEscapedName + "\t1:other"));
    for (const std::string& line : server.Lines()) {
        EXPECT_FALSE(AnyRawControlByte(line)) << line;
    }
    const std::string file = server.LogFileBytes();
    EXPECT_NE(file.find(escapedLogin), std::string::npos);
    // AnyRawControlByte lets newlines through, so a raw newline in the name has to be looked for
    // separately.
    EXPECT_EQ(file.find("\n#9 Close"), std::string::npos) << "a forged line in the log file";
    EXPECT_FALSE(AnyRawControlByte(file));

    // What goes to clients is what the client sent.
    other->Send(ChatRequest("/tqii-"));
    // Takes the answer to the first command off the queue, so the next wait gets the reply to the
    // list command.
    ASSERT_TRUE(other->WaitFor(protocol::ChatLine::kOpcode));
    other->Send(ChatRequest("/list"));
    const auto reply = other->WaitFor<protocol::ChatLine>(protocol::ChatLine::kOpcode);
    ASSERT_TRUE(reply);
    // The same list that the console shows escaped goes to the client with the name's bytes
    // unchanged.
    EXPECT_EQ(reply->text, std::string("0:") + kForgedName + "\t1:other");
}

}  // namespace
}  // namespace skarn::test
