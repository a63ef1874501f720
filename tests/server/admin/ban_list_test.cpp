/*
 * Checks how address ranges are parsed and matched, and how the ban list loads, saves and expires,
 * all without a server. The current time is an argument of the list's methods, so small numbers
 * such as 99 and 100 test expiry without waiting. Each list test first names its file through
 * Load; later changes are then judged by the whole text of that file or by the reported result.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "server/admin/ban_list.h"
#include "tests/support/temp_dir.h"

namespace skarn::test {
using namespace skarn::server;
namespace {

struct RangeCase {
    std::string text;
    std::optional<std::string> parsed;  // empty: refused
};

// GoogleTest finds this function by argument type and shows the text in the name or failure of a
// case, in place of raw bytes.
void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class AddressRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(AddressRangeTest, ParsesDottedQuadsWithPrefixLength) {
    const auto range = AddressRange::Parse(GetParam().text);
    // The assertion ends the test when only one side has a value, so the expected text below is
    // read only if there is one.
    ASSERT_EQ(range.has_value(), GetParam().parsed.has_value());
    if (range) {
        EXPECT_EQ(range->Text(), *GetParam().parsed);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, AddressRangeTest,
                         testing::Values(RangeCase{"10.1.2.3", "10.1.2.3/32"},
                                         RangeCase{"10.1.2.3/24", "10.1.2.0/24"},
                                         RangeCase{"10.1.2.3/0", "0.0.0.0/0"},
                                         RangeCase{"255.255.255.255/32", "255.255.255.255/32"},
                                         RangeCase{"10.1.2.3/33", {}}, RangeCase{"10.1.2.3/-1", {}},
                                         RangeCase{"10.1.2.3/", {}}, RangeCase{"10.1.2/8", {}},
                                         RangeCase{"10.1.2.256", {}}, RangeCase{"", {}},
                                         RangeCase{"10.1.2.3/8x", {}}, RangeCase{" 10.1.2.3", {}}));

TEST(AddressRangeTest, ContainsOnlyItsNetwork) {
    const auto range = *AddressRange::Parse("192.168.4.0/22");
    EXPECT_TRUE(range.Contains(0xC0A807FF));
    EXPECT_TRUE(range.Contains(0xC0A80400));
    EXPECT_FALSE(range.Contains(0xC0A80800));
    EXPECT_FALSE(range.Contains(0xC0A803FF));
    EXPECT_TRUE(AddressRange::Parse("0.0.0.0/0")->Contains(0x01020304));
}

TEST(BanListTest, LoadSkipsMalformedLinesByNumberAndKeepsTheRest) {
    TempDir folder;
    const auto file = folder.Path() / "ban.txt";
    std::ofstream(file, std::ios::binary) << "10.0.0.1/32 0 spam, and more\n"
                                             "garbage\n"
                                             "\n"
                                             "10.0.0.2/33 0 x\n"
                                             "10.0.0.3/32 -5 x\n"
                                             "10.0.0.4/32 12x\n"
                                             "10.0.0.0/24 4000000000\r\n"
                                             "10.0.0.5\n";
    BanList bans;
    std::vector<int> skipped;
    bans.Load(file, [&](int line) { skipped.push_back(line); });
    EXPECT_EQ(skipped, (std::vector<int>{2, 4, 5, 6, 8}));
    const auto list = bans.List(0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].reason, "spam, and more");
    EXPECT_EQ(list[1].range.Text(), "10.0.0.0/24");
    EXPECT_EQ(list[1].expiry, 4000000000);
    EXPECT_TRUE(bans.IsBanned(0x0A000001, 0));
    EXPECT_TRUE(bans.IsBanned(0x0A0000FE, 0));
    EXPECT_FALSE(bans.IsBanned(0x0A000100, 0));
}

std::string FileText(const std::filesystem::path& file) {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

TEST(BanListTest, EveryChangeRewritesTheFileAndDropsExpiredBans) {
    TempDir folder;
    const auto file = folder.Path() / "ban.txt";
    std::ofstream(file, std::ios::binary) << "10.0.0.1/32 100 old\n10.0.0.2/32 0 kept\n";
    BanList bans;
    bans.Load(file, [](int) { FAIL(); });
    // A ban holds while the time is below its expiry: at 99 it still does, at 100 it no longer
    // does. An expiry of 0 has no end.
    EXPECT_TRUE(bans.IsBanned(0x0A000001, 99));
    EXPECT_FALSE(bans.IsBanned(0x0A000001, 100));
    EXPECT_EQ(bans.List(100).size(), 1u);

    EXPECT_EQ(
        bans.Add({.range = *AddressRange::Parse("10.0.1.0/24"), .expiry = 0, .reason = "two\nlines"}, 200),
        BanList::Change::kSaved);
    // The ban that expired at 100 is gone at time 200, and the line break in the reason has become
    // a blank, since each ban takes one line.
    EXPECT_EQ(FileText(file), "10.0.0.2/32 0 kept\n10.0.1.0/24 0 two lines\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "ban.txt.tmp"));

    // The same range again replaces the ban instead of listing it twice.
    bans.Add({.range = *AddressRange::Parse("10.0.1.0/24"), .expiry = 500, .reason = ""}, 200);
    // An empty reason leaves no blank after the expiry.
    EXPECT_EQ(FileText(file), "10.0.0.2/32 0 kept\n10.0.1.0/24 500\n");

    EXPECT_EQ(bans.Remove(*AddressRange::Parse("10.0.0.2"), 200), BanList::Change::kSaved);
    EXPECT_EQ(bans.Remove(*AddressRange::Parse("10.0.0.2"), 200), BanList::Change::kNotFound);
    EXPECT_EQ(FileText(file), "10.0.1.0/24 500\n");
}

TEST(BanListTest, AFileThatCannotBeWrittenIsReportedAndTheBanStillHolds) {
    TempDir folder;
    BanList bans;
    // A missing file loads as an empty list without a report. Its folder is missing too, which
    // makes the later save fail.
    bans.Load(folder.Path() / "missing-folder" / "ban.txt", [](int) { FAIL(); });
    EXPECT_TRUE(bans.List(0).empty());
    EXPECT_EQ(bans.Add({.range = AddressRange::Single(7), .expiry = 0, .reason = ""}, 0),
              BanList::Change::kNotSaved);
    EXPECT_TRUE(bans.IsBanned(7, 0));
}

}  // namespace
}  // namespace skarn::test
