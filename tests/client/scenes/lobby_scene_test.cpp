/*
 * Plays the server and the user against a SceneLobby and reads the outcome from its dialog, the
 * sent messages and the scene globals. Server messages are encoded to bytes and handed to the
 * scene's Receive, clicks go through the dialog host, and both are followed by a pump so that
 * queued work is done before a test looks. The ChatLogTest cases need no scene and check the text
 * functions behind the log: FormatBlock, which bounds one block, and Trim, which shortens the
 * whole log. The battle start case runs Receive on a second thread, because it leads to a real
 * scene switch.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "client/battle/battle_state.h"
#include "client/scenes/chat_log.h"
#include "client/scenes/lobby_dialog.h"
#include "client/scenes/scene_lobby.h"
#include "common/protocol/messages.h"
#include "common/text/text.h"
#include "common/text/text_table.h"
#include "engine/dialog/dialog_state.h"
#include "tests/client/scenes/scene_fixture.h"
#include "tests/support/temp_dir.h"

namespace skarn::client {

namespace {

namespace protocol = skarn::protocol;
namespace text = skarn::text;
using dialog::DialogHost;
using scenes_test::BoxAnswerer;
using scenes_test::Bytes;
using scenes_test::Sjis;

class LobbySceneTest : public scenes_test::SceneTest {
protected:
    // The new scene makes itself the current one, so DestroyCurrentScene in the base TearDown ends
    // it and nothing here deletes the pointer. A test that needs another scene destroys this one
    // first.
    void SetUp() override {
        SceneTest::SetUp();
        scene = new SceneLobby(net, folder.Path());
    }

    dialog::Handle Dialog() const { return scene->DialogWindow(); }
    std::string Text(int id) { return DialogHost().GetText(Dialog(), id); }
    template <typename Message>
    void Receive(const Message& message) {
        // Takes the same path as bytes from the wire: encode, let the scene decode, then pump so
        // that the dialog shows the result when the test reads it.
        const protocol::Bytes bytes = Bytes(message);
        scene->Receive(bytes.data(), bytes.size());
        Pump();
    }
    void ReceiveChannel(int channel, const std::string& name, const protocol::TeamNames& teams) {
        protocol::ChannelInfo info;
        info.channel = static_cast<uint8_t>(channel);
        info.name = name;
        info.teams = teams;
        Receive(info);
    }
    void Click(int id) {
        DialogHost().SendCommand(Dialog(), id);
        Pump();
    }

    skarn::test::TempDir folder;
    SceneLobby* scene = nullptr;
};

TEST_F(LobbySceneTest, StartsWithSixFreeChannelsAndEmptyRows) {
    for (int channel = 0; channel < protocol::kChannels; ++channel) {
        EXPECT_EQ(Text(lobby_dialog::GroupBox(channel)), "CH" + std::to_string(channel + 1));
        EXPECT_EQ(Text(lobby_dialog::CreateButton(channel)), text::kCreate.Cp932());
        EXPECT_FALSE(DialogHost().IsControlVisible(Dialog(), lobby_dialog::EnterButton(channel)));
    }
    // The 128 rows exist from the start and stay; members coming and going change their texts, not
    // their number.
    EXPECT_EQ(DialogHost().GetRowCount(Dialog(), lobby_dialog::kMemberList), 128);
    EXPECT_EQ(Text(lobby_dialog::kHeadCount), text::kLobbyCountZero.Cp932());
}

TEST_F(LobbySceneTest, ChannelInfoAndDeletionFollowTheStateTable) {
    // Channel numbers count from 0 on the wire and from 1 on screen, so channel 1 appears as
    // "CH2". The empty third name stands for a team that does not exist.
    ReceiveChannel(1, Sjis("決戦"), {"red", "blue", "", "gold"});
    EXPECT_EQ(Text(lobby_dialog::GroupBox(1)), "CH2 " + Sjis("決戦"));
    EXPECT_EQ(Text(lobby_dialog::TeamLabel(1, 0)), "red");
    EXPECT_EQ(Text(lobby_dialog::MemberCount(1, 0)), "0");
    EXPECT_EQ(Text(lobby_dialog::TeamLabel(1, 2)), "");
    EXPECT_EQ(Text(lobby_dialog::MemberCount(1, 2)), "") << "an empty team gets no count";
    EXPECT_EQ(Text(lobby_dialog::MemberCount(1, 3)), "0");
    EXPECT_TRUE(DialogHost().IsControlVisible(Dialog(), lobby_dialog::EnterButton(1)));
    EXPECT_EQ(Text(lobby_dialog::CreateButton(1)), text::kDelete.Cp932());

    // Valid channels are 0 to 5. Number 6 in an info and 7 in a deletion must both be dropped
    // without touching the dialog or channel 1.
    protocol::ChannelInfo outside;
    outside.channel = 6;
    outside.name = "x";
    Receive(outside);
    Receive(protocol::ChannelDeleted{7});

    Receive(protocol::ChannelDeleted{1});
    EXPECT_EQ(Text(lobby_dialog::GroupBox(1)), "CH2");
    for (int team = 0; team < protocol::kTeams; ++team) {
        EXPECT_EQ(Text(lobby_dialog::TeamLabel(1, team)), "");
        EXPECT_EQ(Text(lobby_dialog::MemberCount(1, team)), "");
    }
    EXPECT_FALSE(DialogHost().IsControlVisible(Dialog(), lobby_dialog::EnterButton(1)));
    EXPECT_EQ(Text(lobby_dialog::CreateButton(1)), text::kCreate.Cp932());
}

TEST_F(LobbySceneTest, LobbyCountsLeaveFreeChannelsAndEmptyTeamsAlone) {
    ReceiveChannel(1, "war", {"a", "b", "", "d"});
    protocol::LobbyCounts counts;
    counts.lobby = 7;
    // Gives the same four numbers to each channel, so what differs on screen comes from the
    // channel's own state. In channel 1 they appear as 1, 2, nothing and 4, since its third team
    // has no name; the free channels show none.
    for (auto& channel : counts.teams) {
        channel = {1, 2, 3, 4};
    }
    Receive(counts);
    EXPECT_EQ(Text(lobby_dialog::kHeadCount), Sjis("ロビー人数 : 7人"));
    EXPECT_EQ(Text(lobby_dialog::MemberCount(1, 0)), "1");
    EXPECT_EQ(Text(lobby_dialog::MemberCount(1, 1)), "2");
    EXPECT_EQ(Text(lobby_dialog::MemberCount(1, 2)), "");
    EXPECT_EQ(Text(lobby_dialog::MemberCount(1, 3)), "4");
    for (int channel : {0, 2, 3, 4, 5}) {
        for (int team = 0; team < protocol::kTeams; ++team) {
            EXPECT_EQ(Text(lobby_dialog::MemberCount(channel, team)), "") << "CH" << channel + 1;
        }
    }
}

TEST_F(LobbySceneTest, MembersFillTheirRowsAndLeaveThemEmpty) {
    protocol::MemberInfo member;
    member.index = 5;
    member.name = Sjis("提督");
    Receive(member);
    // Index 119 is the last one taken and 120 the first refused, although the list has 128 rows.
    // Row 120 must therefore stay empty even though it exists.
    member.index = 119;
    member.name = "last";
    Receive(member);
    member.index = 120;
    member.name = "outside";
    Receive(member);
    EXPECT_EQ(DialogHost().GetRow(Dialog(), lobby_dialog::kMemberList, 5), Sjis("提督"));
    EXPECT_EQ(DialogHost().GetRow(Dialog(), lobby_dialog::kMemberList, 119), "last");
    EXPECT_EQ(DialogHost().GetRow(Dialog(), lobby_dialog::kMemberList, 120), "");
    EXPECT_EQ(DialogHost().GetRowCount(Dialog(), lobby_dialog::kMemberList), 128);

    Receive(protocol::MemberLeft{5});
    EXPECT_EQ(DialogHost().GetRow(Dialog(), lobby_dialog::kMemberList, 5), "");
    EXPECT_EQ(DialogHost().GetRowCount(Dialog(), lobby_dialog::kMemberList), 128);
}

TEST_F(LobbySceneTest, ChatLinesBecomeOneLogLinePerLine) {
    protocol::ChatLine line;
    line.name = "abc";
    line.kind = protocol::kChatToEverybody;
    // Each of the three lines gets the name in front, as if it had been sent alone. The server
    // message below has an empty name and keeps the separator, which gives " : notice".
    line.text = "one\r\ntwo\r\nthree";
    Receive(line);
    line.name = "";
    line.kind = protocol::kChatLineServerMessage;
    line.text = "notice";
    Receive(line);
    EXPECT_EQ(Text(lobby_dialog::kChatLog), "abc : one\r\nabc : two\r\nabc : three\r\n : notice\r\n");
}

TEST_F(LobbySceneTest, KeepAliveIsAnswered) {
    Receive(protocol::KeepAlive{});
    EXPECT_EQ(net.All<protocol::KeepAlive>(protocol::KeepAlive::kOpcode).size(), 1u);
}

TEST(ChatLogTest, BlockOfManyLineBreaksIsBounded) {
    // Each carriage return counts as a line break and makes a line of its own: 18 bytes of name, 3
    // of separator and 2 of line end are 23. Unbounded, 2042 of them would grow to 46,966 bytes.
    const std::string name(18, 'n');
    const std::string text(2042, '\r');
    const std::string block = chat_log::FormatBlock(name, text);
    EXPECT_LE(block.size(), chat_log::kBlockLimit);
    EXPECT_EQ(block.substr(block.size() - 2), "\r\n");
    EXPECT_EQ(block.substr(0, 23), name + " : \r\n");

    // A double-byte character is never split where the block is cut.
    std::string wide;
    // 15,000 characters of two bytes make 30,000 bytes of text.
    for (int i = 0; i < 15000; ++i) {
        wide += Sjis("海");
    }
    const std::string cut = chat_log::FormatBlock("w", wide);
    ASSERT_LE(cut.size(), chat_log::kBlockLimit);
    // Takes off the closing line break, so that the body ends exactly where the text was cut.
    const std::string body = cut.substr(0, cut.size() - 2);
    EXPECT_EQ(CText::Cut(body, body.size()).size(), body.size());
    // The prefix "w : " takes 4 bytes. What follows is made of two-byte characters, so an odd rest
    // would mean that half a character was left at the end.
    EXPECT_EQ((body.size() - 4) % 2, 0u);
}

TEST(ChatLogTest, TrimDropsTheOldestWholeLines) {
    std::string log;
    for (int i = 0; i < 3000; ++i) {
        log += "line" + std::to_string(i) + "\r\n";
    }
    // The newest 200 bytes are kept aside, because trimming must take from the front and leave the
    // end as it was.
    const std::string newest = log.substr(log.size() - 200);
    chat_log::Trim(log);
    EXPECT_LE(log.size(), chat_log::kLogLimit);
    EXPECT_EQ(log.substr(0, 4), "line") << "the first line left is whole";
    EXPECT_EQ(log.substr(log.size() - 200), newest);

    // One line longer than the limit has no later line to start from, so the log ends up empty
    // instead of beginning in the middle of a line.
    std::string oneLine(chat_log::kLogLimit + 1, 'x');
    chat_log::Trim(oneLine);
    EXPECT_TRUE(oneLine.empty());
}

TEST_F(LobbySceneTest, AppendingPastTheLimitDropsOldLinesFirst) {
    const std::string old = "old : " + std::string(100, 'o') + "\r\n";
    // Each line is 6 + 100 + 2 = 108 bytes. The last round still starts at or below the limit, so
    // the appended total passes it and old lines have to go.
    for (size_t size = 0; size <= chat_log::kLogLimit; size += old.size()) {
        scene->AppendToLog(old);
    }
    scene->AppendToLog("new : last\r\n");
    const std::string log = Text(lobby_dialog::kChatLog);
    // Room is made before the new text is added, so the log may pass the limit by what was
    // appended last. The allowance here is one old line.
    EXPECT_LE(log.size(), chat_log::kLogLimit + old.size());
    EXPECT_EQ(log.substr(log.size() - 12), "new : last\r\n");
    EXPECT_EQ(log.substr(0, 6), "old : ");
}

TEST_F(LobbySceneTest, SavingTwiceInOneMinuteOverwritesTheFile) {
    std::tm at{};
    // tm_mon counts from 0, so 2 is March, and the 15th at 21:07 gives "0315_2107". The year and
    // the seconds are not part of the name, which is why a second save within the minute meets the
    // same file.
    at.tm_mon = 2;
    at.tm_mday = 15;
    at.tm_hour = 21;
    at.tm_min = 7;
    scene->AppendToLog("abc : first\r\n");
    EXPECT_EQ(scene->SaveChatLog(at), "0315_2107.txt");
    const std::string confirmation = Sjis("ログを0315_2107.txtに保存しました\n");
    EXPECT_EQ(Text(lobby_dialog::kChatLog), "abc : first\r\n" + confirmation);

    scene->AppendToLog("abc : second\r\n");
    // Read before saving, because the save adds its own confirmation to the log. The file must
    // hold the first confirmation but not the second.
    const std::string shownBeforeSecondSave = Text(lobby_dialog::kChatLog);
    EXPECT_EQ(scene->SaveChatLog(at), "0315_2107.txt");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u);
    std::ifstream file(folder.Path() / "0315_2107.txt", std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration. Binary mode
    // leaves the line ends as they were written.
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, shownBeforeSecondSave);
}

TEST_F(LobbySceneTest, UnwritableFolderSavesNothingAndSaysNothing) {
    // The folder of the new scene does not exist, so the file cannot be opened. The empty name
    // tells the caller that nothing was saved, and no confirmation may appear in the log.
    DestroyCurrentScene();
    scene = new SceneLobby(net, folder.Path() / "missing");
    scene->AppendToLog("abc : hi\r\n");
    std::tm at{};
    EXPECT_EQ(scene->SaveChatLog(at), "");
    EXPECT_EQ(Text(lobby_dialog::kChatLog), "abc : hi\r\n");
}

TEST_F(LobbySceneTest, ChatInputSendsOnEnterAndBreaksLinesOnShiftEnter) {
    // Calls the input box's key filter directly, with the host state set as it would be during a
    // real key press. The filtering flag is on just for the call, and the shift key is taken from
    // the state, not from a keyboard.
    const auto filter = [&](uint32_t message, uintptr_t key, bool shift) {
        auto& state = DialogHost().InternalState();
        state.filtering = true;
        state.shiftHeld = shift;
        const intptr_t result = SceneInputBoxProc(Dialog(), message, key, lobby_dialog::kChatInput);
        state.filtering = false;
        return result;
    };
    filter(dialog::kKeyDown, dialog::kVkReturn, false);
    EXPECT_EQ(net.Count(), 0u) << "an empty input sends nothing";

    // A result other than kPassOn swallows the character. Plain Enter sends, so its line break
    // must not also land in the box; with shift held the same character passes and breaks the
    // line.
    EXPECT_NE(filter(dialog::kChar, '\r', false), dialog::kPassOn);
    EXPECT_NE(filter(dialog::kChar, '\n', false), dialog::kPassOn);
    EXPECT_EQ(filter(dialog::kChar, 'a', false), dialog::kPassOn);
    EXPECT_EQ(filter(dialog::kKeyDown, dialog::kVkReturn, true), dialog::kPassOn);
    EXPECT_EQ(filter(dialog::kChar, '\r', true), dialog::kPassOn);
    EXPECT_EQ(net.Count(), 0u);

    // A text of two lines goes out as a single message with its line break kept, and the box is
    // emptied afterwards.
    DialogHost().SetText(Dialog(), lobby_dialog::kChatInput, "first\r\nsecond");
    EXPECT_EQ(filter(dialog::kKeyDown, dialog::kVkReturn, false), dialog::kPassOn);
    const auto chats = net.All<protocol::Chat>(protocol::Chat::kOpcode);
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0].addressee, protocol::kChatToEverybody);
    EXPECT_EQ(chats[0].text, "first\r\nsecond");
    EXPECT_EQ(Text(lobby_dialog::kChatInput), "");

    // 600 bytes are more than the input may hold, so the message sent must be cut to exactly
    // kChatInputBytes.
    DialogHost().SetText(Dialog(), lobby_dialog::kChatInput, std::string(600, 'z'));
    filter(dialog::kKeyDown, dialog::kVkReturn, false);
    EXPECT_EQ(net.All<protocol::Chat>(protocol::Chat::kOpcode).back().text.size(),
              lobby_dialog::kChatInputBytes);
}

TEST_F(LobbySceneTest, DeletionAsksFirstAndSendsOnlyOnYes) {
    ReceiveChannel(2, "war", {"a", "b", "", ""});
    // No comes first and Yes second. The single deletion found after both rounds shows that No
    // sent nothing.
    for (int answer : {dialog::kIdNo, dialog::kIdYes}) {
        // The question opens inside Click. The answerer has to exist before that, since its frame
        // pump is what answers the box.
        BoxAnswerer boxes;
        boxes.answer = answer;
        Click(lobby_dialog::CreateButton(2));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, text::kDeleteChannelCaption.Cp932());
        EXPECT_EQ(boxes.shown[0].text, "CH3 war" + text::kConfirmDeleteSuffix.Cp932());
        // The same button opens the creation form for a free channel; for a taken one the form
        // must stay closed.
        EXPECT_EQ(scene->CreateDialogWindow(), dialog::kNoDialog);
    }
    const auto deletions = net.All<protocol::DeleteChannel>(protocol::DeleteChannel::kOpcode);
    ASSERT_EQ(deletions.size(), 1u);
    EXPECT_EQ(deletions[0].channel, 2);
    EXPECT_EQ(Text(lobby_dialog::GroupBox(2)), "CH3 war") << "the box waits for the server";
}

TEST_F(LobbySceneTest, BackToTitleClosesTheDialogAndAsksForTheTitle) {
    Click(lobby_dialog::kBackToTitle);
    EXPECT_FALSE(DialogHost().Exists(Dialog()));
    // The change is just requested: nothing in this test runs the switch, so the lobby scene still
    // exists and can be asked for its old handle.
    EXPECT_EQ(pendingSceneId.load(), kSceneTitle);
}

// Stands in for the battle scene so the switch can be watched without a graphics device.
class StandInBattle final : public Scene {
public:
    // Sets the switch flag back to 0, the value it has when no switch is running.
    StandInBattle() : Scene(nullptr) { sceneSwitchInProgress.store(0); }
    void Update() override {}
    void Draw() override {}
    void Receive(const uint8_t*, size_t) override {}
};

TEST_F(LobbySceneTest, BattleStartFillsTheBattleStateAndSwitches) {
    struct Case {
        uint8_t participant;
        protocol::TeamNames teams;
        int localTeam;
        bool sightOn;
    };
    // The expected team is the participant's index divided by five: 0 gives 0, 7 gives 1 and 19
    // gives 3. In the second case that team is "*watch", and there the sight must be off.
    const Case cases[] = {
        {0, {"red", "blue", "", ""}, 0, true},
        {7, {"red", "*watch", "", ""}, 1, false},
        {19, {"a", "b", "c", "d"}, 3, true},
    };
    // The factory table is global, so the previous entry is kept and put back after the loop.
    const SceneFactory previous = RegisterScene(kSceneBattle, []() -> Scene* { return new StandInBattle; });
    for (const Case& c : cases) {
        {
            // The lock is given up at the end of this block, before the network thread fills the
            // same state. The weapon types 1 and 4 set here must survive the battle start.
            BattleLock guard(Battle().lock);
            Battle().weapon1Type = 1;
            Battle().weapon2Type = 4;
        }
        protocol::EnterAccepted accepted;
        accepted.participant = c.participant;
        accepted.channelName = "war";
        accepted.teams = c.teams;
        accepted.maxEn = 321;
        accepted.weaponSettings = {1, 2, 3, 4, 5, 6, 7, 8};
        const protocol::Bytes bytes = Bytes(accepted);
        OnNetworkThread([&] { currentScene.load()->Receive(bytes.data(), bytes.size()); });
        EXPECT_NE(dynamic_cast<StandInBattle*>(currentScene.load()), nullptr);
        BattleState& battle = Battle();
        EXPECT_EQ(battle.localIndex, c.participant);
        EXPECT_EQ(battle.localTeam, c.localTeam);
        EXPECT_EQ(battle.sightOn, c.sightOn);
        EXPECT_EQ(battle.channelName, "war");
        EXPECT_EQ(battle.teamNames[1], c.teams[1]);
        EXPECT_EQ(battle.maxEn, 321);
        EXPECT_EQ(battle.weaponTable[7], 8);
        EXPECT_EQ(battle.weapon1Type, 1);
        EXPECT_EQ(battle.weapon2Type, 4);
        EXPECT_NE(battle.me, nullptr);
        DestroyCurrentScene();
        scene = new SceneLobby(net, folder.Path());
    }
    RegisterScene(kSceneBattle, previous);
}

TEST_F(LobbySceneTest, BattleStartWithAnIndexOutsideTheChannelIsIgnored) {
    protocol::EnterAccepted accepted;
    // 20 is the first index past the last participant, 19. No switch may follow, so a direct call
    // on the test thread is enough.
    accepted.participant = 20;
    const protocol::Bytes bytes = Bytes(accepted);
    scene->Receive(bytes.data(), bytes.size());
    EXPECT_EQ(pendingSceneId.load(), kNoSceneChange);
    EXPECT_EQ(currentScene.load(), scene);
}

}  // namespace

}  // namespace skarn::client
