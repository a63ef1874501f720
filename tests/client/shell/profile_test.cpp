/*
 * Writes small config.ini files into a temporary folder, or hands text straight to
 * CProfile::Parse, and compares the values read back with the expected ones. The ClientConfigTest
 * cases go through the Read functions with a file path, so they also cover defaults, the music
 * folder prefix and length limits. The ProfileTest cases are tables of short texts that pin the
 * parsing rules without a file. Text written to a file has to be flushed before a reader opens it,
 * so each stream is closed first.
 */
#include "client/shell/profile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "client/shell/client_config.h"
#include "tests/support/temp_dir.h"

namespace skarn::client {

namespace {

TEST(ClientConfigTest, WithoutAFileTheClientIsJapaneseSilentAndHasNoServers) {
    const std::string missing = "/nonexistent-folder/config.ini";
    EXPECT_EQ(ReadLanguageSetting(missing), 0);
    EXPECT_EQ(ReadSoundSetting(missing), 0);
    EXPECT_EQ(ReadMusicPath(kTitleMusicKey, missing), "bgm/");
    EXPECT_TRUE(ReadServerList(missing).empty());
}

TEST(ClientConfigTest, ReadsEveryKeyOfTheFile) {
    skarn::test::TempDir folder;
    const std::string file = (folder.Path() / "config.ini").string();
    // The stream is a temporary that dies at the end of this statement, which flushes and closes
    // the file before the first read below.
    std::ofstream(file) << "[Config]\r\nLanguage=2\r\nSound=1\r\n[Music]\r\nLobbyMusic=lobby.ogg\r\n"
                           "[ServerList]\r\nServer3=example.org:24501\r\nServer1=127.0.0.1\r\nServer2=\r\n"
                           "Server20=ignored\r\n";
    EXPECT_EQ(ReadLanguageSetting(file), 2) << "any value but 0 selects English";
    EXPECT_EQ(ReadSoundSetting(file), 1);
    EXPECT_EQ(ReadMusicPath(kLobbyMusicKey, file), "bgm/lobby.ogg");
    // The file has no key for the battle music, so only the folder prefix comes back, just as with
    // a missing file.
    EXPECT_EQ(ReadMusicPath(kBattleMusicKey, file), "bgm/");
    EXPECT_EQ(ReadServerList(file), (std::vector<std::string>{"127.0.0.1", "example.org:24501"}))
        << "key order, empty keys skipped, only Server0..Server19";
}

TEST(ClientConfigTest, LinkTimeOutsTakeTheirDefaultsUnlessPositive) {
    struct Case {
        const char* value;
        int connectTimeout;
        int linkTimeout;
    };
    // A null value writes neither key. "soon" holds no number and ends at the defaults, 8000 and
    // 5, together with "0" and "-5"; "1" shows that the smallest positive value is kept.
    const Case cases[] = {
        {nullptr, 8000, 5}, {"2000", 2000, 2000}, {"1", 1, 1},
        {"0", 8000, 5},     {"-5", 8000, 5},      {"soon", 8000, 5},
    };
    skarn::test::TempDir folder;
    const std::string file = (folder.Path() / "config.ini").string();
    for (const Case& c : cases) {
        // Opening the file for output empties it, so no key of the case before survives into this
        // one.
        std::ofstream config(file);
        config << "[Config]\n";
        if (c.value != nullptr) {
            config << "ConnectTimeout=" << c.value << "\nLinkTimeout=" << c.value << "\n";
        }
        // The stream stays in scope during the checks, so without this close the readers could
        // find the text still in its buffer and the file empty.
        config.close();
        EXPECT_EQ(ReadConnectTimeout(file), c.connectTimeout) << (c.value ? c.value : "absent");
        EXPECT_EQ(ReadLinkTimeout(file), c.linkTimeout) << (c.value ? c.value : "absent");
    }
}

TEST(ClientConfigTest, LongValuesAreCutToTheirBuffers) {
    skarn::test::TempDir folder;
    const std::string file = (folder.Path() / "config.ini").string();
    std::ofstream(file) << "[Music]\nTitleMusic=" << std::string(2000, 'm')
                        << "\n[ServerList]\nServer0=" << std::string(300, 's') << "\n";
    // The prefix counts towards the limit: 4 characters of "bgm/" and 1019 of the 2000 written
    // make 1023.
    EXPECT_EQ(ReadMusicPath(kTitleMusicKey, file), "bgm/" + std::string(1019, 'm'));
    // A fatal check, because indexing an empty list on the next line would be undefined.
    ASSERT_EQ(ReadServerList(file).size(), 1u);
    EXPECT_EQ(ReadServerList(file)[0], std::string(255, 's'));
}

struct StringCase {
    const char* contents;
    const char* section;
    const char* key;
    const char* expected;
};

TEST(ProfileTest, StringsFollowTheProfileRules) {
    const StringCase cases[] = {
        {"[Config]\nName=value\n", "config", "NAME", "value"},                 // names ignore case
        {"[Config]\nName =  spaced out  \n", "Config", "Name", "spaced out"},  // blanks around go
        {"[Config]\nName=\"quoted\"\n", "Config", "Name", "quoted"},           // one pair of quotes goes
        {"[Config]\nName='x\"\n", "Config", "Name", "'x\""},                   // unmatched quotes stay
        {"[Config]\nName=a=b\n", "Config", "Name", "a=b"},                     // the first = splits
        {"[Config]\nName=first\nName=second\n", "Config", "Name", "first"},    // the first key wins
        {"[Config]\n;Name=comment\n", "Config", "Name", "default"},            // comments are skipped
        {"[Config]\nName\n", "Config", "Name", "default"},                     // a key without = has no value
        {"[Config]\nName=\n", "Config", "Name", ""},                           // an empty value is a value
        {"[Other]\nName=x\n", "Config", "Name", "default"},                    // wrong section
        {"Name=top\n[Config]\n", "Config", "Name", "default"},                 // keys before any section
        {"[ Config ]\r\nName=crlf\r\n", "Config", "Name", "crlf"},             // CR LF and blanks in brackets
        {"[Config]\n[Config]\nName=late\n", "Config", "Name", "default"},      // the first section wins
        {"", "Config", "Name", "default"},
    };
    for (const StringCase& c : cases) {
        // The fallback is the word "default", so a row expecting it means that no value was found,
        // while the row expecting an empty string shows a key that was found with nothing after
        // its equals sign.
        EXPECT_EQ(CProfile::Parse(c.contents).GetString(c.section, c.key, "default", 256), c.expected)
            << c.contents;
    }
}

struct IntCase {
    const char* value;
    int expected;
};

TEST(ProfileTest, NumbersAreReadUpToTheFirstOtherCharacter) {
    // Text without leading digits gives 0, but an empty value gives the fallback 5. "0x1F" is read
    // as hexadecimal, 16 + 15 = 31, and 4294967297 is 2^32 + 1, which wraps to 1 in 32 bits.
    const IntCase cases[] = {
        {"2", 2},     {"-3", -3},   {"+4", 4}, {"12abc", 12}, {"abc", 0},
        {"0x1F", 31}, {"\"7\"", 7}, {"", 5},   {"  9  ", 9},  {"4294967297", 1},
    };
    for (const IntCase& c : cases) {
        const std::string contents = std::string("[Config]\nLanguage=") + c.value + "\n";
        EXPECT_EQ(CProfile::Parse(contents).GetInt("Config", "Language", 5), c.expected) << c.value;
    }
    EXPECT_EQ(CProfile::Parse("[Config]\n").GetInt("Config", "Language", 5), 5);
}

}  // namespace

}  // namespace skarn::client
