// Playback on the real battle scene and engine: a small recorded battle played at different speeds,
// seeked back and forth, to its end, and the recording player's selection read from what it sent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/battle/battle_state.h"
#include "client/battle/label_atlas.h"
#include "client/battle/unit.h"
#include "client/replay/playback.h"
#include "client/replay/replay_file.h"
#include "client/replay/replay_texts.h"
#include "client/replay/scene_replay.h"
#include "client/shell/scene.h"
#include "client/ui/dlg_command.h"
#include "tests/client/battle_scene/battle_scene_fixture.h"

namespace skarn::test {
namespace {

namespace replay = client::replay;
using client::Battle;
using client::BattleLock;
using client::currentScene;
using replay::Direction;

// Encodes the message to its bytes as the recorder would hold them. Records count as received
// unless the caller says otherwise.
template <typename Message>
replay::Record At(uint32_t time, const Message& message, Direction direction = Direction::kReceived) {
    return {time, direction, protocol::Encode(message)};
}

// The casts narrow to the message's field widths, so values must fit: 0 to 65535 for coordinates,
// -128 to 127 for the speed.
protocol::Course CourseOf(int owner, int unit, int x, int y, int toX, int toY, int speed) {
    protocol::Course course;
    course.owner = static_cast<uint8_t>(owner);
    course.unit = static_cast<uint8_t>(unit);
    course.x = static_cast<uint16_t>(x);
    course.y = static_cast<uint16_t>(y);
    course.destinationX = static_cast<uint16_t>(toX);
    course.destinationY = static_cast<uint16_t>(toY);
    course.speedFactor = static_cast<int8_t>(speed);
    return course;
}

// Alpha (the recording player, 0) and Bravo (10) enter; Alpha's flagship turns and sails north, Alpha
// splits a fleet off and orders it, Bravo chats and loses ships; one record is not a whole message.
replay::ParsedReplay SmallBattle(const std::string& localTeam = "Red") {
    replay::ParsedReplay battle;
    battle.header.clientVersion = "0.357c";
    battle.header.channelName = "Arena";
    // The name given here decides how the battle is watched: the fog test passes a different one
    // to get an observer.
    battle.header.teamNames = {localTeam, "", "Green", ""};
    battle.header.maxEn = 500;
    battle.header.weaponSettings = {50, 20, 30, 14, 10, 0, 0, 0};
    battle.header.build = {0, 30, 20, 50, 0, 2};
    // In order of time. The split shows both directions: the request is sent at 300, and the
    // answer at 320 creates fleet 1 with 1000 ships and lowers the flagship from 15000 to 14000.
    // The record at 900 is the one that is no whole message, so playback has to get past it to
    // reach the hit at 1200. The last two share the time 3000, which makes the replay at least
    // that long.
    battle.records = {
        At(0, protocol::MemberInfo{0, "Alpha", 30, 20, 50, 0, 2}),
        At(0, protocol::UnitCreated{0, 0, 15000}),
        At(0, CourseOf(0, 0, 1000, 5000, 1000, 5000, 0)),
        At(0, protocol::MemberInfo{10, "Bravo", 30, 20, 50, 3, 5}),
        At(0, protocol::UnitCreated{10, 0, 15000}),
        At(0, CourseOf(10, 0, 2000, 5000, 2000, 5000, 0)),
        At(100, CourseOf(0, 0, 1000, 5000, 1300, 3000, 2)),
        At(300, protocol::CreateUnit{0, 1, 1000}, Direction::kSent),
        At(300, CourseOf(0, 1, 1000, 5000, 1000, 5000, 1), Direction::kSent),
        At(320, protocol::UnitCreated{0, 1, 1000}),
        At(320, protocol::UnitCount{0, 0, 14000}),
        At(500, protocol::ChatLine{10, 4, "Bravo", "hello"}),
        At(700, protocol::Attack{0, 1, 10, 0}, Direction::kSent),
        {900, Direction::kReceived, {'d', 1, 2}},
        At(1200, protocol::UnitCount{10, 0, 9000}),
        At(3000, CourseOf(10, 0, 2000, 5000, 2500, 5000, 1)),
        At(3000, protocol::MemberLeft{0}),
    };
    return battle;
}

// Swaps the fixture's live scene for a replay viewer over the same shared Battle(). Tests move the
// clock with Advance or Seek and compare the outcome as text through State.
class PlaybackTest : public BattleSceneTest {
protected:
    void SetUp() override {
        BattleSceneTest::SetUp();
        Play(SmallBattle());
    }
    void TearDown() override {
        // The viewer has to go first, while what the base fixture set up still stands.
        viewer.reset();
        BattleSceneTest::TearDown();
    }

    void Play(replay::ParsedReplay battle) {
        viewer.reset();
        // Both the old viewer and the live scene are gone before the battle starts anew, so just
        // one scene works on the shared state.
        scene.reset();
        // Reads the header before the next statement moves the battle away. The viewer is built
        // only once the battle has started.
        ASSERT_TRUE(Battle().Start(replay::StartOf(battle.header, false)));
        viewer = std::make_unique<replay::SceneReplay>(replay::LoadedReplay{"small.skr", std::move(battle)},
                                                       false);
    }

    // Refers into the current viewer, so a reference must not be kept across a call to Play.
    replay::Playback& Controller() { return viewer->Controller(); }

    // A scene frame with no time passing: the labels and the view catch up with the model.
    void Settle() { viewer->Update(); }

    // Every living unit with its count and position, and the chat lines.
    std::string State() {
        // Comes before the lock is taken, so the scene's frame runs while this thread does not
        // hold it.
        Settle();
        BattleLock guard(Battle().lock);
        std::string text = "chat " + std::to_string(viewer->ChatLog().GetRingFill());
        // Owner first, then slot: the fixed order is what lets two states be compared as plain
        // strings.
        for (int owner = 0; owner < protocol::kParticipants; ++owner) {
            for (int slot = 0; slot < protocol::kFleets; ++slot) {
                const client::CUnit* unit = Battle().UnitAt(owner, slot);
                if (unit != nullptr && unit->exists && unit->alive) {
                    // One entry reads " 10:0=9000@2000,5000": owner 10, slot 0, 9000 ships, at
                    // (2000, 5000).
                    text += " " + std::to_string(owner) + ":" + std::to_string(slot) + "=" +
                            std::to_string(unit->count) + "@" + std::to_string(unit->x) + "," +
                            std::to_string(unit->y);
                }
            }
        }
        return text;
    }

    void Seek(uint32_t time) { Controller().SeekTo(Battle(), time); }

    std::unique_ptr<replay::SceneReplay> viewer;
};

// Plays straight to a point, then reaches the same point by seeking from behind it and from before
// it. The whole text must agree, positions included, so movement may not depend on how the clock
// got there.
TEST_F(PlaybackTest, SeekingForwardAndBackEndsWhereStraightPlayDoes) {
    // Frames of 17 ms at 1 x, past the turn, the split, the chat and the hit.
    while (Controller().Clock() < 2000) {
        Controller().Advance(Battle(), 17);
    }
    // The loop overshoots: 118 frames of 17 ms make 2006. The time really reached is the one to
    // seek back to.
    const uint32_t reached = Controller().Clock();
    const std::string straight = State();
    // These three make sure the chat at 500, the hit at 1200 and the split at 320 have happened;
    // otherwise two equal but empty states would pass.
    EXPECT_NE(straight.find("chat 1"), std::string::npos) << straight;
    EXPECT_NE(straight.find("10:0=9000@2000,5000"), std::string::npos) << straight;
    EXPECT_NE(straight.find("0:1=1000@"), std::string::npos) << straight;

    Seek(Controller().Length());
    Seek(reached);
    EXPECT_EQ(State(), straight);
    // About 1003 ms, before the hit at 1200, so the seek forward has to apply that record again.
    Seek(reached / 2);
    Seek(reached);
    EXPECT_EQ(State(), straight);
}

TEST_F(PlaybackTest, SeekingToTheStartShowsTheBattleAsItBegan) {
    Seek(Controller().Length());
    Seek(0);
    // Records at time 0 are already applied, but the split fleet, the chat line and the losses
    // have to be gone again after the visit to the end.
    EXPECT_EQ(State(), "chat 0 0:0=15000@1000,5000 10:0=15000@2000,5000");
}

TEST_F(PlaybackTest, EachSpeedMovesTheClockByItsShareOfTheFrames) {
    struct Case {
        int speedIndex;
        int frames;
        uint32_t frameMilliseconds;
        uint32_t clock;
    };
    // The speeds work out as 1/2, 1, 2, 4 and 8. At half speed the odd halves are carried over
    // between frames: four frames of 15 ms give 30, where cutting each to 7 would give 28. Three
    // frames give 22.5, shown as 22.
    for (const Case& c : std::vector<Case>{{0, 3, 15, 22},
                                           {0, 4, 15, 30},
                                           {1, 2, 16, 32},
                                           {2, 3, 10, 60},
                                           {3, 1, 100, 400},
                                           {4, 3, 10, 240}}) {
        // Each case starts from a clock of 0, since the viewer is shared by all of them.
        Seek(0);
        Controller().SetSpeedIndex(c.speedIndex);
        for (int k = 0; k < c.frames; ++k) {
            Controller().Advance(Battle(), c.frameMilliseconds);
        }
        EXPECT_EQ(Controller().Clock(), c.clock) << "speed " << c.speedIndex;
    }
}

TEST_F(PlaybackTest, PausedTimeStandsStillAndTheEndPausesOnTheLastState) {
    Controller().SetPaused(true);
    Controller().Advance(Battle(), 100);
    EXPECT_EQ(Controller().Clock(), 0u);
    Controller().SetPaused(false);
    Controller().SetSpeedIndex(4);
    // At speed 8 a frame of 100 ms is worth 800, so ten frames ask for 8000, well past the end.
    // The clock must stop exactly at the length.
    for (int k = 0; k < 10; ++k) {
        Controller().Advance(Battle(), 100);
    }
    EXPECT_TRUE(Controller().Ended());
    EXPECT_TRUE(Controller().Paused());
    EXPECT_EQ(Controller().Clock(), Controller().Length());
    EXPECT_GE(Controller().Length(), 3000u);
    const std::string end = State();
    // The own departure ended the live scene before it reached the model: the last frame still shows
    // the player. The flagship is under way north-east, at the count of the split.
    EXPECT_NE(end.find("0:0=14000@1010,4933"), std::string::npos) << end;
    // Time after the end changes nothing, not even the position of a fleet under way.
    Controller().Advance(Battle(), 100);
    EXPECT_EQ(State(), end);
}

TEST_F(PlaybackTest, TheSelectedFleetFollowsTheOrdersThePlayerSent) {
    struct Case {
        uint32_t time;
        int fleet;
    };
    // The split comes from fleet 0 and the new fleet's first course is not a choice of it; the attack
    // by fleet 1 is.
    for (const Case& c : std::vector<Case>{{0, 0}, {310, 0}, {690, 0}, {710, 1}, {0, 0}}) {
        Seek(c.time);
        EXPECT_EQ(viewer->CommandDialog().SelectedFleet(), c.fleet) << c.time;
    }
}

TEST_F(PlaybackTest, FogTogglesOnlyForAPlayerWhoHadIt) {
    viewer->ShowFog(false);
    EXPECT_FALSE(Battle().sightOn);
    viewer->ShowFog(true);
    EXPECT_TRUE(Battle().sightOn);
    // Going back to 0 from the end begins the battle again, which could put the fog back to its
    // default.
    Seek(Controller().Length());
    Seek(0);
    EXPECT_TRUE(Battle().sightOn) << "a restart keeps the viewer's choice";

    // With this team name the recording player is an observer, and ShowFog(true) has no effect.
    Play(SmallBattle("*watch"));
    EXPECT_FALSE(Battle().sightOn);
    viewer->ShowFog(true);
    EXPECT_FALSE(Battle().sightOn) << "an observer saw the whole field";
}

TEST_F(PlaybackTest, AReplayOfNoRecordsEndsAtOnce) {
    replay::ParsedReplay empty = SmallBattle();
    // The header stays, so the battle itself can still start; only its events are missing.
    empty.records.clear();
    Play(std::move(empty));
    Controller().Advance(Battle(), 16);
    EXPECT_TRUE(Controller().Ended());
    EXPECT_EQ(State(), "chat 0");
}

// ActionAt is a pure mapping from a point to a control, so no scene or engine is needed here.
TEST(PlaybackOverlayTest, ClicksMapToTheControlsUnderThem) {
    using replay::OverlayAction;
    using replay::PlaybackOverlay;
    const engine::Rect bar = PlaybackOverlay::kTimeBar;
    const int barY = (bar.top + bar.bottom) / 2;
    struct Case {
        int x;
        int y;
        OverlayAction::Kind kind;
        // Stays 0 for actions other than kSpeed, as time does for those other than kSeek.
        int speedIndex;
        uint32_t time;
    };
    // Left and top edges belong to a control, right and bottom ones do not, hence the - 1 for the
    // last pixel inside. On the time bar the first pixel means 0 and the last one the full length,
    // so a viewer can reach both ends; bar.right itself is already outside.
    const std::vector<Case> cases = {
        {PlaybackOverlay::SpeedButton(0).left, PlaybackOverlay::SpeedButton(0).top, OverlayAction::kSpeed, 0,
         0},
        {PlaybackOverlay::SpeedButton(4).right - 1, PlaybackOverlay::SpeedButton(4).bottom - 1,
         OverlayAction::kSpeed, 4, 0},
        {PlaybackOverlay::kPauseButton.left + 1, PlaybackOverlay::kPauseButton.top + 1, OverlayAction::kPause,
         0, 0},
        {bar.left, barY, OverlayAction::kSeek, 0, 0},
        {bar.right - 1, barY, OverlayAction::kSeek, 0, 600000},
        {bar.right, barY, OverlayAction::kNone, 0, 0},
        {300, 300, OverlayAction::kNone, 0, 0},
    };
    for (const Case& c : cases) {
        const OverlayAction action = PlaybackOverlay::ActionAt(c.x, c.y, 600000);
        EXPECT_EQ(action.kind, c.kind) << c.x << "," << c.y;
        EXPECT_EQ(action.speedIndex, c.speedIndex) << c.x << "," << c.y;
        EXPECT_EQ(action.time, c.time) << c.x << "," << c.y;
    }
}

TEST(ReplayFaultMessage, NamesThePathAndTheFaultInEitherLanguage) {
    replay::LoadedReplay wrong{"/tmp/old.skr", {}};
    wrong.parsed.fault = replay::Fault::kWrongVersion;
    wrong.parsed.version = 7;
    const std::string english = replay::FaultMessage(wrong, text::Language::kEnglish);
    EXPECT_EQ(english, "/tmp/old.skr\nThis replay has format version 7; this client plays version 1.");
    const std::string japanese = replay::FaultMessage(wrong, text::Language::kJapanese);
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // message begins with the path. The Japanese wording is not pinned, only that it carries the
    // version and differs from the English.
    EXPECT_EQ(japanese.rfind("/tmp/old.skr\n", 0), 0u);
    EXPECT_NE(japanese.find('7'), std::string::npos);
    EXPECT_NE(japanese, english);

    replay::LoadedReplay cut{"cut.skr", {}};
    cut.parsed.fault = replay::Fault::kTruncated;
    // The time in the message comes from the last record that was read: 61000 ms is 1 minute and 1
    // second.
    cut.parsed.records = {{61000, Direction::kReceived, {'S'}}};
    EXPECT_EQ(replay::FaultMessage(cut, text::Language::kEnglish),
              "cut.skr\nThe file is cut short; it plays up to 1:01.");
    // A file that cannot be opened is reported as a fault in the result, like the other faults.
    EXPECT_EQ(replay::LoadReplay("/nonexistent/replay.skr").parsed.fault, replay::Fault::kUnreadable);
}

}  // namespace
}  // namespace skarn::test
