/*
 * Checks how the server reads its settings file, formats and writes its log and parses its command
 * line, by direct calls without a server process. The settings tests are tables: the text of a
 * case is written to setting.ini in a fresh temporary folder, loaded with LoadServerSettings and
 * compared field by field. The log tests start from fixed calendar times, so that stamps and file
 * names can be predicted.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <vector>

#include "common/text/text.h"
#include "server/console/server_dialog.h"
#include "server/console/server_options.h"
#include "server/log/server_log.h"
#include "server/settings/server_settings.h"
#include "tests/support/temp_dir.h"

namespace skarn::test {
using server::CServerDialog;
using server::CServerLog;
using server::FormatLogLine;
using server::LoadServerSettings;
using server::ParseAddressList;
using server::ParseServerOptions;
using server::ServerSettings;
namespace {

// A null file means that no setting.ini is written, which has to give the same empty strings as a
// file without the section.
struct SettingsCase {
    const char* file;  // nullptr: no file
    std::string password;
    std::string bossCommand;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SettingsCase; without it a failure would show the raw bytes of the struct.
void PrintTo(const SettingsCase& c, std::ostream* out) {
    *out << (c.file ? c.file : "(no file)");
}

class SettingsTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTest, ReadsPasswordAndBossCommand) {
    TempDir folder;
    const auto path = folder.Path() / "setting.ini";
    if (GetParam().file != nullptr) {
        // Binary mode keeps \r\n exactly as given in the case. The temporary stream closes at the
        // end of the statement, so the text is on disk before it is loaded.
        std::ofstream(path, std::ios::binary) << GetParam().file;
    }
    const ServerSettings settings = LoadServerSettings(path);
    EXPECT_EQ(settings.password, GetParam().password);
    EXPECT_EQ(settings.bossCommand, GetParam().bossCommand);
}

// A key under another section does not count, blanks around names and values are dropped, section
// and key names match in either case, and enclosing quotes are removed. The last password has 40
// characters and is cut to its first 31.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsTest,
    testing::Values(SettingsCase{nullptr, "", ""}, SettingsCase{"[Other]\nPassword=x\n", "", ""},
                    SettingsCase{"[Setting]\r\nPassword = secret \r\n", "secret", ""},
                    SettingsCase{"; comment\n[setting]\npassword=\"quoted pass\"\nBossCommand=\n",
                                 "quoted pass", ""},
                    SettingsCase{"[Setting]\nBossCommand=/boss-me\n", "", "/boss-me"},
                    SettingsCase{"[Setting]\nPassword=0123456789012345678901234567890123456789\n",
                                 "0123456789012345678901234567890", ""}));

struct LimitsCase {
    const char* file;
    size_t queueBytes;
    int stallSeconds;
    int loginTimeout;
    int perAddress;
    std::vector<std::string> trusted;
};

void PrintTo(const LimitsCase& c, std::ostream* out) {
    *out << c.file;
}

class LimitsSettingsTest : public testing::TestWithParam<LimitsCase> {};

TEST_P(LimitsSettingsTest, ReadsWholeNumbersInRangeAndKeepsTheDefaultsOtherwise) {
    TempDir folder;
    const auto path = folder.Path() / "setting.ini";
    std::ofstream(path, std::ios::binary) << GetParam().file;
    const ServerSettings settings = LoadServerSettings(path);
    EXPECT_EQ(settings.sendLimits.queueBytes, GetParam().queueBytes);
    EXPECT_EQ(settings.sendLimits.stall, std::chrono::seconds(GetParam().stallSeconds));
    EXPECT_EQ(settings.loginTimeoutSeconds, GetParam().loginTimeout);
    EXPECT_EQ(settings.maxConnectionsPerAddress, GetParam().perAddress);
    std::vector<uint32_t> trusted;
    for (const std::string& address : GetParam().trusted) {
        // The expected addresses go through the same parser, so the test needs no knowledge of how
        // an address is stored as a number. An address that yields no entry makes at(0) throw.
        trusted.push_back(ParseAddressList(address).at(0));
    }
    EXPECT_EQ(settings.trustedAddresses, trusted);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LimitsSettingsTest,
    testing::Values(LimitsCase{"", 262144, 10, 10, 8, {"127.0.0.1"}},
                    LimitsCase{"[Setting]\nSendQueueLimit=4096\nSendTimeout=3\nLoginTimeout=0\n"
                               "MaxConnectionsPerAddress=0\nTrustedAddresses=10.0.0.1, 10.0.0.2\n",
                               4096,
                               3,
                               0,
                               0,
                               {"10.0.0.1", "10.0.0.2"}},
                    LimitsCase{"[Setting]\nSendQueueLimit=-5\nSendTimeout=0\nLoginTimeout=ten\n"
                               "MaxConnectionsPerAddress=4x\nTrustedAddresses=\n",
                               262144,
                               10,
                               10,
                               8,
                               {}},
                    LimitsCase{"[Setting]\nTrustedAddresses=localhost,127.0.0.2,999.1.1.1\n",
                               262144,
                               10,
                               10,
                               8,
                               {"127.0.0.2"}}));

TEST(LogLineTest, StampsMessageAndBoundsTheLine) {
    std::tm time{};
    // tm_year counts from 1900 and tm_mon from 0, so 108 and 8 appear as 08/09 in the stamp.
    time.tm_year = 108;
    time.tm_mon = 8;
    time.tm_mday = 13;
    time.tm_hour = 13;
    time.tm_min = 54;
    time.tm_sec = 7;
    EXPECT_EQ(FormatLogLine(time, "#3 Close"), "(08/09/13, 13:54:07) #3 Close\n");

    const std::string longLine = FormatLogLine(time, std::string(600, 'a'));
    // The newline counts towards the bound and must survive the cut.
    EXPECT_EQ(longLine.size(), CServerLog::kMaxLineBytes);
    EXPECT_EQ(longLine.back(), '\n');

    // A two-byte character that would cross the bound is left out whole.
    const std::string stamp = "(08/09/13, 13:54:07) ";
    // Stamp and letters fill the bound less 2. The two-byte character would reach the bound and
    // leave no room for the newline, so it goes, and the newline brings the line to the bound less
    // 1. Keeping half the character would give the full bound.
    std::string message(CServerLog::kMaxLineBytes - stamp.size() - 2, 'a');
    message += "\x82\xa0";
    const std::string cut = FormatLogLine(time, message);
    EXPECT_EQ(cut.size(), CServerLog::kMaxLineBytes - 1);
    EXPECT_EQ(cut[cut.size() - 2], 'a');
}

TEST(LogFileTest, CreatesTheFolderEmptiesAnOldFileAndWritesBothViewAndFile) {
    TempDir folder;
    const auto previous = std::filesystem::current_path();
    // The log opens its file relative to the working directory, so the test moves into the
    // temporary folder and goes back at the end, while that folder still exists.
    std::filesystem::current_path(folder.Path());
    std::tm start{};
    start.tm_year = 108;
    start.tm_mon = 8;
    start.tm_mday = 13;
    start.tm_hour = 13;
    start.tm_min = 54;
    // Lets mktime work out whether daylight saving applies, so that the hour in the file name is
    // still 13.
    start.tm_isdst = -1;
    const std::time_t startTime = std::mktime(&start);
    std::filesystem::create_directory("Log");
    std::ofstream("Log/080913_1354.txt") << "old contents\n";
    {
        CServerDialog dialog;
        CServerLog log(dialog);
        ASSERT_TRUE(log.OpenFile(startTime));
        EXPECT_EQ(log.FileName(), "Log/080913_1354.txt");
        log.Log("#%d Connected by %s", 4, "127.0.0.1");
        log.WriteFile("reply");
        // Two writes but one line in the dialog: WriteFile reaches the file alone. The check of
        // the contents below also shows that it adds no stamp.
        ASSERT_EQ(dialog.LogLines().size(), 1u);
        EXPECT_NE(dialog.LogLines()[0].find(") #4 Connected by 127.0.0.1"), std::string::npos);
    }
    std::ifstream in("Log/080913_1354.txt");
    const std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents.find("old"), std::string::npos);
    EXPECT_NE(contents.find("#4 Connected by 127.0.0.1\nreply"), std::string::npos);

    // With the folder gone, OpenFile has to create it as well as the file.
    std::filesystem::remove_all("Log");
    CServerDialog dialog;
    CServerLog log(dialog);
    EXPECT_TRUE(log.OpenFile(startTime));
    EXPECT_TRUE(std::filesystem::exists("Log/080913_1354.txt"));
    std::filesystem::current_path(previous);
}

TEST(ServerOptionsTest, ParsesTheThreeOptionsAndRefusesTheRest) {
    std::string error;
    const char* all[] = {"Skarn_Server", "--headless", "--open", "--port", "0"};
    const auto options = ParseServerOptions(5, all, error);
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->headless);
    EXPECT_TRUE(options->openAtStart);
    EXPECT_EQ(options->port, 0);

    const char* none[] = {"Skarn_Server"};
    const auto defaults = ParseServerOptions(1, none, error);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->headless);
    EXPECT_FALSE(defaults->openAtStart);
    EXPECT_EQ(defaults->port, 24500);

    // 70000 is above the 16-bit limit of 65535, "12x" has a letter after its digits and the empty
    // string has no digits.
    for (const char* bad : {"70000", "12x", ""}) {
        const char* argv[] = {"Skarn_Server", "--port", bad};
        EXPECT_FALSE(ParseServerOptions(3, argv, error)) << bad;
    }
    const char* unknown[] = {"Skarn_Server", "--bogus"};
    EXPECT_FALSE(ParseServerOptions(2, unknown, error));
    EXPECT_NE(error.find("--bogus"), std::string::npos);
}

}  // namespace
}  // namespace skarn::test
