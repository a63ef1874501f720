/*
 * Drives the replay recorder with encoded protocol messages, as a connection would, and parses the
 * files it leaves behind. An accepted entry starts a recording; the own departure or a lost
 * connection ends it. What was sent before the acceptance, the creation and the entry request,
 * only supplies header values. The tests also check what must stay out of the file, above all the
 * channel password, and that the config file can switch recording off.
 */
#include "client/replay/replay_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "common/protocol/messages.h"

namespace skarn::client {

namespace {

namespace fs = std::filesystem;
namespace protocol = skarn::protocol;
using replay::Bytes;
using replay::Direction;

class ReplayRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("replay_recorder_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root);
        // Only the path is set here; the file itself is not created. Tests that don't write it run
        // without a config file, and recording is then on.
        config = (root / "config.ini").string();
    }
    void TearDown() override { fs::remove_all(root); }

    template <typename Message>
    static void Receive(replay::Recorder& recorder, const Message& message) {
        // The encoded bytes are gone when this helper returns, so the recorder has to copy or
        // write what it keeps during the call.
        const Bytes bytes = protocol::Encode(message);
        recorder.OnReceived(bytes.data(), bytes.size());
    }
    template <typename Message>
    static void Send(replay::Recorder& recorder, const Message& message) {
        const Bytes bytes = protocol::Encode(message);
        recorder.OnSent(bytes.data(), bytes.size());
    }

    // Enters CH3 (created by this client with fortresses) as participant 6 and plays a little.
    static void PlayABattle(replay::Recorder& recorder) {
        // The options are set only in this message, so the header's options value of 1 must be
        // remembered from here until the entry is accepted.
        protocol::CreateChannel created;
        created.channel = 2;
        created.password = "secret";
        created.options = 1;
        Send(recorder, created);
        // After the channel number 2 come the six build values 1, 40, 30, 30, 2, 5, which the
        // header must repeat in that order.
        Send(recorder, protocol::EnterChannel{2, 1, 40, 30, 30, 2, 5, "secret"});
        protocol::EnterAccepted accepted;
        accepted.participant = 6;
        accepted.channelName = "Arena";
        accepted.teams = {"Red", "Blue", "", ""};
        accepted.maxEn = 500;
        accepted.weaponSettings = {1, 2, 3, 4, 5, 6, 7, 8};
        Receive(recorder, accepted);
        Receive(recorder, protocol::UnitCreated{6, 0, 15000});
        Send(recorder, protocol::Chat{4, "hi"});
        // Not a battle message and it carries the password: it stays out.
        Send(recorder, protocol::EnterChannel{2, 1, 40, 30, 30, 2, 5, "secret"});
        // Participant 3 is someone else, so the recording goes on. Participant 6 is the own index
        // from the acceptance: that message is still recorded and then ends the file.
        Receive(recorder, protocol::MemberLeft{3});
        Receive(recorder, protocol::MemberLeft{6});
        // After the own departure nothing more is recorded.
        Receive(recorder, protocol::UnitCount{6, 0, 1});
    }

    fs::path root;
    std::string config;
};

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ReplayRecorderTest, RecordsABattleFromItsStartToTheOwnDeparture) {
    replay::Recorder recorder((root / "replay").string(), config);
    PlayABattle(recorder);
    // The own departure has already closed the recording, so the file can be read without
    // destroying the recorder.
    EXPECT_FALSE(recorder.Recording());
    const fs::path path = recorder.LastPath();
    ASSERT_FALSE(path.empty());
    // Channel numbers count from 0 in messages and from 1 in file names: channel 2 gives CH3.
    EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex(R"(\d{6}_\d{6}_CH3\.skr)")))
        << path.filename();
    EXPECT_EQ(path.parent_path(), root / "replay");

    const Bytes file = ReadAll(path);
    const replay::ParsedReplay parsed = replay::Parse(file.data(), file.size());
    ASSERT_EQ(parsed.fault, replay::Fault::kNone);
    EXPECT_EQ(parsed.header.clientVersion, "0.357c");
    EXPECT_EQ(parsed.header.channel, 2);
    EXPECT_EQ(parsed.header.channelName, "Arena");
    EXPECT_EQ(parsed.header.teamNames[1], "Blue");
    EXPECT_EQ(parsed.header.localIndex, 6);
    EXPECT_EQ(parsed.header.build, (replay::Build{1, 40, 30, 30, 2, 5}));
    EXPECT_EQ(parsed.header.maxEn, 500);
    EXPECT_EQ(parsed.header.weaponSettings[7], 8);
    EXPECT_EQ(parsed.header.options, 1);
    // The start time is in seconds, and a minute of tolerance keeps a slow run from failing.
    EXPECT_NEAR(static_cast<double>(parsed.header.startTime), static_cast<double>(std::time(nullptr)), 60.0);

    // Four records remain of the messages played. The entry request repeated during the battle and
    // the unit count after the departure are missing, and the acceptance itself went into the
    // header.
    const std::vector<std::pair<Direction, uint8_t>> expected = {
        {Direction::kReceived, protocol::UnitCreated::kOpcode},
        {Direction::kSent, protocol::Chat::kOpcode},
        {Direction::kReceived, protocol::MemberLeft::kOpcode},
        {Direction::kReceived, protocol::MemberLeft::kOpcode}};
    ASSERT_EQ(parsed.records.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(parsed.records[k].direction, expected[k].first) << k;
        EXPECT_EQ(parsed.records[k].message[0], expected[k].second) << k;
    }
    // Searches the whole file, header included, because the password was in the creation and in
    // both entry requests.
    EXPECT_EQ(std::string(file.begin(), file.end()).find("secret"), std::string::npos);
}

TEST_F(ReplayRecorderTest, ALostConnectionEndsTheRecordingAndTheNextBattleGetsItsOwnFile) {
    replay::Recorder recorder((root / "replay").string(), config);
    protocol::EnterAccepted accepted;
    accepted.participant = 0;
    // The acceptance alone starts a recording, without a creation or an entry request before it.
    Receive(recorder, accepted);
    ASSERT_TRUE(recorder.Recording());
    const std::string first = recorder.LastPath();
    recorder.OnConnectionClosed();
    EXPECT_FALSE(recorder.Recording());
    // This usually falls in the same second as the first battle, where a name made of time and
    // channel alone would be the same again.
    Receive(recorder, accepted);
    EXPECT_NE(recorder.LastPath(), first) << "a battle within the same second gets another name";
    recorder.OnConnectionClosed();
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "replay"), fs::directory_iterator()), 2);
}

TEST_F(ReplayRecorderTest, RecordZeroRecordsNothing) {
    // The setting is on disk before the recorder is built, so it counts whenever the recorder
    // reads it.
    std::ofstream(config) << "[Config]\nRecord=0\n";
    replay::Recorder recorder((root / "replay").string(), config);
    PlayABattle(recorder);
    EXPECT_TRUE(recorder.LastPath().empty());
    // The fixture creates only root, so a replay folder here could only come from the recorder. It
    // must not make one when it records nothing.
    EXPECT_FALSE(fs::exists(root / "replay"));
}

}  // namespace

}  // namespace skarn::client
