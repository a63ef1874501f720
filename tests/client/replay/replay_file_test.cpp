/*
 * Checks the replay file format and the writer that puts it on disk. The format tests build a file
 * in memory from a fixed header and four records, damage or cut it, and parse it back, looking at
 * the fault and at how many records survive. The writer tests use a real folder and read the file
 * back through the same parser, so both halves must agree on the layout. Times passed to the
 * writer are plain numbers, so no test waits on a clock.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/replay/replay_format.h"
#include "client/replay/replay_writer.h"

namespace skarn::client {

namespace {

namespace fs = std::filesystem;
using replay::Bytes;
using replay::Direction;
using replay::Fault;

replay::Header SampleHeader() {
    replay::Header header;
    header.clientVersion = "0.357c";
    header.startTime = 1798200000;
    header.channel = 3;
    header.channelName = "Arena";
    // The fourth name is 300 bytes long on purpose: it passes the 255-byte limit on texts, so the
    // round trip also covers shortening. The empty name has to come back as an empty name.
    header.teamNames = {"Red", "", "*watch", std::string(300, 'x')};
    header.localIndex = 17;
    header.build = {3, 40, 30, 30, 2, 5};
    header.maxEn = 999;
    header.weaponSettings = {1, 2, 3, 4, 5, 6, 7, 250};
    header.options = 1;
    return header;
}

std::vector<replay::Record> SampleRecords() {
    // Times never decrease. The first two records share time 0, which shows that equal times are
    // accepted; only a step back is a fault. The tests also rely on there being exactly four
    // records, with 1500 as the third time.
    return {{0, Direction::kReceived, {'I', 1, 2, 3}},
            {0, Direction::kSent, {'m', 9}},
            {1500, Direction::kReceived, Bytes(5000, 0x41)},
            {600000, Direction::kReceived, {'d', 0, 0, 1, 0, 0xB4}}};
}

Bytes SampleFile() {
    Bytes file;
    replay::AppendHeader(SampleHeader(), file);
    for (const replay::Record& record : SampleRecords()) {
        replay::AppendRecord(record, file);
    }
    return file;
}

replay::ParsedReplay Parse(const Bytes& bytes) {
    // For an empty vector data() may be null, so the "empty" case hands the parser a size of 0
    // with a pointer that must not be read.
    return replay::Parse(bytes.data(), bytes.size());
}

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(ReplayFile, HeaderAndRecordsRoundTrip) {
    const replay::ParsedReplay parsed = Parse(SampleFile());
    EXPECT_EQ(parsed.fault, Fault::kNone);
    replay::Header expected = SampleHeader();
    expected.teamNames[3].resize(255);  // texts keep at most 255 bytes
    EXPECT_EQ(parsed.header, expected);
    EXPECT_EQ(parsed.records, SampleRecords());
    // The length equals the time of the last record, 600000, not a sum of the gaps.
    EXPECT_EQ(replay::Length(parsed), 600000u);
}

TEST(ReplayFile, AFileCutInsideItsLastRecordPlaysUpToTheRecordBefore) {
    const Bytes whole = SampleFile();
    const std::vector<replay::Record> records = SampleRecords();
    // The last message has 6 bytes, so the loop below tries kRecordHeadBytes + 6 cuts, inside the
    // record's head as well as inside its message.
    const size_t lastBytes = replay::kRecordHeadBytes + records.back().message.size();
    const size_t lastStart = whole.size() - lastBytes;
    for (size_t cut = lastStart; cut < whole.size(); ++cut) {
        const replay::ParsedReplay parsed = Parse(Bytes(whole.begin(), whole.begin() + cut));
        ASSERT_EQ(parsed.records, std::vector<replay::Record>(records.begin(), records.end() - 1)) << cut;
        // At cut == lastStart the file ends exactly on a record boundary and can't be told from a
        // complete shorter replay, so there is no fault. One byte more starts a record that can't
        // be finished, which is kTruncated.
        EXPECT_EQ(parsed.fault, cut == lastStart ? Fault::kNone : Fault::kTruncated) << cut;
        EXPECT_EQ(parsed.goodBytes, lastStart);
    }
}

TEST(ReplayFile, DamagedRecordsEndThePlayableRecords) {
    struct Case {
        const char* what;
        replay::Record bad;
        Fault fault;
    };
    // The three good records end at time 1500. 1499 therefore goes back by one, while the other
    // rows use later times so that order can't be the fault they report.
    const std::vector<Case> cases = {
        {"time goes back", {1499, Direction::kReceived, {'d'}}, Fault::kOutOfOrder},
        {"unknown direction", {2000, static_cast<Direction>(2), {'d'}}, Fault::kBadRecord},
        {"empty message", {2000, Direction::kReceived, {}}, Fault::kBadRecord},
        {"more than a day", {replay::kMaxRecordTime + 1, Direction::kReceived, {'d'}}, Fault::kBadRecord},
    };
    const std::vector<replay::Record> records = SampleRecords();
    const std::vector<replay::Record> good(records.begin(), records.begin() + 3);
    for (const Case& c : cases) {
        Bytes file;
        replay::AppendHeader(SampleHeader(), file);
        for (const replay::Record& record : good) {
            replay::AppendRecord(record, file);
        }
        replay::AppendRecord(c.bad, file);
        // A valid record follows the bad one. It must not show up in the result, because parsing
        // stops at the first damage instead of skipping over it.
        replay::AppendRecord({700000, Direction::kReceived, {'d'}}, file);
        const replay::ParsedReplay parsed = Parse(file);
        EXPECT_EQ(parsed.fault, c.fault) << c.what;
        EXPECT_EQ(parsed.records, good) << c.what;
    }
}

TEST(ReplayFile, FilesThatAreNoReplayOfThisVersionAreRefused) {
    Bytes otherVersion = SampleFile();
    // The version is the byte directly after the magic.
    otherVersion[replay::kMagic.size()] = 2;
    Bytes headerCut = SampleFile();
    // 30 bytes end inside the header, since one team name alone takes 255. A cut there is
    // kNotReplay, not kTruncated: without a full header there is nothing to play.
    headerCut.resize(30);
    replay::Header noParticipant = SampleHeader();
    noParticipant.localIndex = 20;
    Bytes badIndex;
    replay::AppendHeader(noParticipant, badIndex);
    Bytes text = {'[', 'C', 'o', 'n', 'f', 'i', 'g', ']', '\n'};
    struct Case {
        const char* what;
        Bytes file;
        Fault fault;
    };
    for (const Case& c : std::vector<Case>{
             {"empty", {}, Fault::kNotReplay},
             {"text", text, Fault::kNotReplay},
             {"magic only", Bytes(replay::kMagic.begin(), replay::kMagic.end()), Fault::kNotReplay},
             {"header cut", headerCut, Fault::kNotReplay},
             {"version 2", otherVersion, Fault::kWrongVersion}}) {
        const replay::ParsedReplay parsed = Parse(c.file);
        EXPECT_EQ(parsed.fault, c.fault) << c.what;
        EXPECT_TRUE(replay::Refused(parsed.fault)) << c.what;
        EXPECT_TRUE(parsed.records.empty()) << c.what;
    }
    // The version number is still reported for a refused file.
    EXPECT_EQ(Parse(otherVersion).version, 2);
}

class ReplayWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder carries the test's name, so tests running at the same time don't share files.
        // Removing it first clears what an aborted run left behind.
        folder =
            fs::temp_directory_path() /
            ("replay_writer_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = folder / "battle.skr";
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    fs::path path;
};

TEST_F(ReplayWriterTest, RecordsReachTheDiskWithinASecondAndAtTheEnd) {
    replay::Writer writer;
    ASSERT_TRUE(writer.Open(path.string(), SampleHeader(), 5000));
    const std::vector<replay::Record> records = SampleRecords();
    writer.Append(records[0], 5000);
    // 5999 is 999 after the opening at 5000, one short of the second after which buffered records
    // are due. FlushIfDue(6000) reaches it.
    writer.Append(records[1], 5999);
    // Still buffered, and what is on disk is a replay without records.
    replay::ParsedReplay onDisk = Parse(ReadAll(path));
    EXPECT_EQ(onDisk.fault, Fault::kNone);
    EXPECT_TRUE(onDisk.records.empty());
    writer.FlushIfDue(6000);
    EXPECT_EQ(Parse(ReadAll(path)).records.size(), 2u);
    writer.Append(records[2], 6100);
    writer.Append(records[3], 6200);
    writer.Close();
    EXPECT_EQ(Parse(ReadAll(path)).records, records);
}

TEST_F(ReplayWriterTest, NeverWritesOverAnExistingFile) {
    // The temporary stream closes at the end of this statement, so "keep" is on disk before Open
    // looks at the path.
    std::ofstream(path) << "keep";
    replay::Writer writer;
    EXPECT_FALSE(writer.Open(path.string(), SampleHeader(), 0));
    EXPECT_EQ(ReadAll(path), (Bytes{'k', 'e', 'e', 'p'}));
}

TEST_F(ReplayWriterTest, StopsAtItsCapWithAWholeFile) {
    Bytes header;
    replay::AppendHeader(SampleHeader(), header);
    const std::vector<replay::Record> records = SampleRecords();
    const size_t twoRecords =
        2 * replay::kRecordHeadBytes + records[0].message.size() + records[1].message.size();
    // The cap leaves 3 bytes after the second record. The third record needs 5000 and the fourth 6
    // for their messages alone, so neither fits. They must be left out whole, because a part of
    // one would make the file parse as kTruncated.
    replay::Writer writer(header.size() + twoRecords + 3);
    ASSERT_TRUE(writer.Open(path.string(), SampleHeader(), 0));
    for (const replay::Record& record : records) {
        writer.Append(record, 0);
    }
    EXPECT_TRUE(writer.Capped());
    writer.Close();
    const replay::ParsedReplay parsed = Parse(ReadAll(path));
    EXPECT_EQ(parsed.fault, Fault::kNone);
    EXPECT_EQ(parsed.records, std::vector<replay::Record>(records.begin(), records.begin() + 2));
}

}  // namespace

}  // namespace skarn::client
