/*
 * Tests the lobby's two channel dialogs, the one that creates a channel and the one that enters
 * it, by working their controls and reading the messages that reach the fake network. Channels are
 * announced to the lobby as encoded messages, the lobby's buttons open the dialogs, and OK either
 * sends one message and closes the dialog or shows a problem and keeps it open. The scene holds at
 * most one of these dialogs, and OpenChannel names its channel or is -1. The last test covers the
 * number reader by itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/battle/battle_state.h"
#include "client/scenes/channel_dialogs.h"
#include "client/scenes/channel_form.h"
#include "client/scenes/lobby_dialog.h"
#include "client/scenes/scene_lobby.h"
#include "common/protocol/messages.h"
#include "common/text/text_table.h"
#include "tests/client/scenes/scene_fixture.h"
#include "tests/support/temp_dir.h"

namespace skarn::client {

namespace {

namespace protocol = skarn::protocol;
namespace text = skarn::text;
namespace ids = channel_dialogs;
using dialog::DialogHost;
using scenes_test::Bytes;
using scenes_test::Sjis;

class ChannelDialogTest : public scenes_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The fixture never deletes the scene. One test ends it early through DestroyCurrentScene
        // and doesn't use this pointer afterwards.
        scene = new SceneLobby(net, folder.Path());
    }

    dialog::Handle Lobby() const { return scene->DialogWindow(); }
    // Goes through Receive with encoded bytes, the way a server message arrives, and pumps so that
    // the lobby has handled it before a test opens a dialog on that channel.
    void ShowChannel(int channel, const protocol::TeamNames& teams) {
        protocol::ChannelInfo info;
        info.channel = static_cast<uint8_t>(channel);
        info.name = "war";
        info.teams = teams;
        const protocol::Bytes bytes = Bytes(info);
        scene->Receive(bytes.data(), bytes.size());
        Pump();
    }
    dialog::Handle OpenCreation(int channel) {
        // Presses the lobby's own button, so the scene opens the dialog and keeps track of it. The
        // result is kNoDialog when none is open.
        DialogHost().SendCommand(Lobby(), lobby_dialog::CreateButton(channel));
        return scene->CreateDialogWindow();
    }
    dialog::Handle OpenEntry(int channel) {
        DialogHost().SendCommand(Lobby(), lobby_dialog::EnterButton(channel));
        return scene->EnterDialogWindow();
    }
    void Set(dialog::Handle dialog, int id, const std::string& value) {
        DialogHost().SetText(dialog, id, value);
    }
    std::string Message(dialog::Handle dialog) { return DialogHost().GetText(dialog, ids::kMessageArea); }
    void Ok(dialog::Handle dialog) { DialogHost().SendCommand(dialog, ids::kOkButton); }
    // What the user's drag does: the trackbar moves, then the dialog hears of it.
    void Drag(dialog::Handle dialog, int trackbar, int position) {
        // Setting the position doesn't run the dialog's limit by itself; the scroll message does.
        // After it the trackbar may stand lower than the position asked for.
        DialogHost().SetPosition(dialog, trackbar, position);
        SceneEnterDialogProc(dialog, dialog::kHScroll,
                             dialog::MakeWParam(dialog::kThumbTrack, static_cast<uint16_t>(position)),
                             trackbar);
    }
    // Returns the creations sent since the last net.Clear(), so a test that opens several dialogs
    // has to clear in between to count one at a time.
    std::vector<protocol::CreateChannel> Creations() {
        return net.All<protocol::CreateChannel>(protocol::CreateChannel::kOpcode);
    }
    std::vector<protocol::EnterChannel> Entries() {
        return net.All<protocol::EnterChannel>(protocol::EnterChannel::kOpcode);
    }

    skarn::test::TempDir folder;
    SceneLobby* scene = nullptr;
};

TEST_F(ChannelDialogTest, CreationStartsWithItsInitialValues) {
    const dialog::Handle dialog = OpenCreation(1);
    ASSERT_NE(dialog, dialog::kNoDialog);
    EXPECT_EQ(scene->OpenChannel(), 1);
    EXPECT_EQ(DialogHost().GetCaption(dialog), text::kCreateChannelCaption.Cp932());
    EXPECT_EQ(DialogHost().GetText(dialog, ids::kMaxEn), "500");
    // One text per weapon type, in type order. The last two start at 0 and are sent like the
    // others.
    const char* settings[] = {"18", "120", "20", "14", "220", "16", "0", "0"};
    for (int type = 0; type < protocol::kChannelWeaponSettings; ++type) {
        EXPECT_EQ(DialogHost().GetText(dialog, ids::kWeaponSettings[type]), settings[type]);
    }
    EXPECT_FALSE(DialogHost().IsChecked(dialog, ids::kFortress));

    Set(dialog, ids::kChannelName, "war");
    Set(dialog, ids::kTeamNames[0], "red");
    Set(dialog, ids::kTeamNames[1], "blue");
    // The box starts unchecked, so the options value checked below can only come from this line.
    DialogHost().SetChecked(dialog, ids::kFortress, true);
    Ok(dialog);
    const auto sent = Creations();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].channel, 1);
    EXPECT_EQ(sent[0].maxEn, 500);
    EXPECT_EQ(sent[0].weaponSettings, (protocol::WeaponSettings{18, 120, 20, 14, 220, 16, 0, 0}));
    EXPECT_EQ(sent[0].options, protocol::kChannelHasBases);
    EXPECT_FALSE(DialogHost().Exists(dialog));
    EXPECT_EQ(scene->CreateDialogWindow(), dialog::kNoDialog);
    // -1 means no channel dialog is open. Channel 0 is a real channel and can't serve for that.
    EXPECT_EQ(scene->OpenChannel(), -1);
}

TEST_F(ChannelDialogTest, CreationChecksRunInOrder) {
    struct Case {
        const char* what;
        std::string name;
        protocol::TeamNames teams;
        std::string password;
        std::string maxEn;
        int setting;  // weapon type whose setting is changed, or -1
        std::string settingValue;
        const text::TextLiteral* problem;  // null: sent
    };
    // Lengths count bytes in Shift-JIS, not characters: nine kana of two bytes each make 18, the
    // longest name allowed, and one ASCII letter more makes 19.
    const std::string n18 = Sjis("あいうえおかきくけ");
    const std::string n19 = n18 + "x";
    const protocol::TeamNames two = {"a", "b", "", ""};
    // Rows with two faults pin the order of the checks, since only the first problem is shown. The
    // 19-byte name also lacks teams and has EN 5000, the 19-byte team is also the only team, the
    // 9-byte password comes with EN 9999, and EN 1000 comes with a setting of 256.
    const Case cases[] = {
        {"name of 18 bytes", n18, two, "", "500", -1, "", nullptr},
        {"name of 19 bytes", n19, {"", "", "", ""}, "", "5000", -1, "", &text::kChannelNameTooLong},
        {"empty name", "", two, "", "500", -1, "", &text::kNameChannel},
        {"teams in B and D", "x", {"", "b", "", "d"}, "", "500", -1, "", nullptr},
        {"19-byte team C alone", "x", {"", "", n19, ""}, "", "500", -1, "", &text::kTeamNameTooLong},
        {"team of 18 bytes", "x", {n18, "b", "", ""}, "", "500", -1, "", nullptr},
        {"one team", "x", {"a", "", "", ""}, "", "500", -1, "", &text::kAtLeastTwoTeams},
        {"password of 8", "x", two, "12345678", "500", -1, "", nullptr},
        {"password of 9", "x", two, "123456789", "9999", -1, "", &text::kPasswordTooLong},
        {"EN 999", "x", two, "", "999", -1, "", nullptr},
        {"EN 1000", "x", two, "", "1000", 0, "256", &text::kMaxEnOutOfRange},
        {"EN empty", "x", two, "", "", -1, "", nullptr},
        {"EN pasted minus", "x", two, "", "-1", -1, "", &text::kMaxEnOutOfRange},
        {"EN of many digits", "x", two, "", "99999999999999999999", -1, "", &text::kMaxEnOutOfRange},
        {"setting 255", "x", two, "", "500", 3, "255", nullptr},
        {"setting 256", "x", two, "", "500", 3, "256", &text::kAmmoOutOfRange},
        {"unlabelled setting as typed", "x", two, "", "500", 7, "9", nullptr},
        {"empty setting", "x", two, "", "500", 5, "", nullptr},
    };
    for (const Case& c : cases) {
        // Earlier rows have sent creations too; without this the count of one below would fail
        // from the second accepted row on.
        net.Clear();
        const dialog::Handle dialog = OpenCreation(0);
        Set(dialog, ids::kChannelName, c.name);
        for (int team = 0; team < protocol::kTeams; ++team) {
            Set(dialog, ids::kTeamNames[team], c.teams[team]);
        }
        Set(dialog, ids::kPassword, c.password);
        Set(dialog, ids::kMaxEn, c.maxEn);
        // A row with -1 leaves all eight settings at their initial values.
        if (c.setting >= 0) {
            Set(dialog, ids::kWeaponSettings[c.setting], c.settingValue);
        }
        Ok(dialog);
        if (c.problem != nullptr) {
            EXPECT_EQ(Message(dialog), c.problem->Cp932()) << c.what;
            EXPECT_TRUE(Creations().empty()) << c.what;
            EXPECT_TRUE(DialogHost().Exists(dialog)) << c.what << ": the dialog stays open";
            EXPECT_EQ(DialogHost().GetText(dialog, ids::kChannelName), c.name) << "input unchanged";
            // Cancelling closes the refused dialog, so the next row starts with fresh controls and
            // no channel open.
            DialogHost().SendCommand(dialog, ids::kCancelButton);
            EXPECT_EQ(scene->OpenChannel(), -1);
            continue;
        }
        const auto sent = Creations();
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(sent[0].name, c.name);
        EXPECT_EQ(sent[0].teams, c.teams) << c.what;
        EXPECT_EQ(sent[0].password, c.password);
        // An empty box is sent as 0. Only accepted rows get this far, so std::stoi never sees the
        // 20-digit text, on which it would throw.
        EXPECT_EQ(sent[0].maxEn, c.maxEn.empty() ? 0 : std::stoi(c.maxEn)) << c.what;
        if (c.setting >= 0) {
            EXPECT_EQ(sent[0].weaponSettings[c.setting],
                      c.settingValue.empty() ? 0 : std::stoi(c.settingValue));
        }
        EXPECT_FALSE(DialogHost().Exists(dialog));
    }
}

TEST_F(ChannelDialogTest, EntryShowsTheChannelsTeamsAndChecksTheFirst) {
    // The first and the last team have no name, so the first team that can be chosen is number 1
    // and not 0.
    ShowChannel(3, {"", "blue", "green", ""});
    const dialog::Handle dialog = OpenEntry(3);
    ASSERT_NE(dialog, dialog::kNoDialog);
    EXPECT_EQ(DialogHost().GetCaption(dialog), text::kEnter.Cp932());
    // Channels count from 0 in messages and from 1 on screen, so channel 3 reads CH4.
    EXPECT_EQ(DialogHost().GetText(dialog, ids::kChannelCaption), "CH4 war");
    const bool visible[] = {false, true, true, false};
    const bool checked[] = {false, true, false, false};
    for (int team = 0; team < protocol::kTeams; ++team) {
        // Buttons of unnamed teams are hidden. The check mark sits on the first visible one, so OK
        // without any input sends a team that exists.
        EXPECT_EQ(DialogHost().IsControlVisible(dialog, ids::kTeamButtons[team]), visible[team]) << team;
        EXPECT_EQ(DialogHost().IsChecked(dialog, ids::kTeamButtons[team]), checked[team]) << team;
    }
    EXPECT_EQ(DialogHost().GetText(dialog, ids::kTeamButtons[2]), "green");
    EXPECT_TRUE(DialogHost().IsChecked(dialog, ids::kWeaponBoxes[0]));
    EXPECT_TRUE(DialogHost().IsChecked(dialog, ids::kWeaponBoxes[2]));
    // The last two boxes can't be chosen at all.
    EXPECT_FALSE(DialogHost().IsControlEnabled(dialog, ids::kWeaponBoxes[6]));
    EXPECT_FALSE(DialogHost().IsControlEnabled(dialog, ids::kWeaponBoxes[7]));
    for (int trackbar : {ids::kAtk, ids::kDef, ids::kSpd}) {
        EXPECT_EQ(DialogHost().GetPosition(dialog, trackbar), 0);
        EXPECT_EQ(DialogHost().GetText(dialog, ids::ValueLabelOf(trackbar)), "0");
    }

    Ok(dialog);
    const auto sent = Entries();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].channel, 3);
    EXPECT_EQ(sent[0].team, 1);
    // Boxes 0 and 2 are checked from the start, so a player who changes nothing still enters with
    // a valid pair.
    EXPECT_EQ(sent[0].weapon1, protocol::weapon::kBeam);
    EXPECT_EQ(sent[0].weapon2, protocol::weapon::kMissile);
    EXPECT_EQ(scene->OpenChannel(), -1);
}

TEST_F(ChannelDialogTest, TrackbarsShareOneHundredPoints) {
    ShowChannel(0, {"a", "b", "", ""});
    const dialog::Handle dialog = OpenEntry(0);
    Drag(dialog, ids::kAtk, 70);
    Drag(dialog, ids::kDef, 50);
    // 70 of the 100 points are taken, so the 50 asked for shrink to 30. The bar being dragged
    // gives way, not the one set earlier.
    EXPECT_EQ(DialogHost().GetPosition(dialog, ids::kDef), 30);
    EXPECT_EQ(DialogHost().GetText(dialog, ids::kDefValue), "30");
    Drag(dialog, ids::kSpd, 45);
    // 70 + 30 leaves nothing, so 45 becomes 0.
    EXPECT_EQ(DialogHost().GetPosition(dialog, ids::kSpd), 0);
    EXPECT_EQ(DialogHost().GetText(dialog, ids::kSpdValue), "0");
    // Lowering the first bar frees points without handing them out: 40 + 30 leaves 30, and the
    // next drag to 45 stops there.
    Drag(dialog, ids::kAtk, 40);
    Drag(dialog, ids::kSpd, 45);
    EXPECT_EQ(DialogHost().GetPosition(dialog, ids::kSpd), 30);
    EXPECT_EQ(DialogHost().GetText(dialog, ids::kAtkValue), "40");

    Ok(dialog);
    const auto sent = Entries();
    ASSERT_EQ(sent.size(), 1u);
    // The message carries the limited values, 40 + 30 + 30 = 100, and not the positions that were
    // asked for.
    EXPECT_EQ(sent[0].atk, 40);
    EXPECT_EQ(sent[0].def, 30);
    EXPECT_EQ(sent[0].spd, 30);
}

TEST_F(ChannelDialogTest, ExactlyTwoWeaponsGoInTypeOrder) {
    ShowChannel(0, {"a", "b", "", ""});
    struct Case {
        std::vector<int> checked;
        int weapon1;  // -1: refused
        int weapon2;
    };
    // The lower type number goes out as weapon1, whatever order the row checks the boxes in. One,
    // three or no boxes are refused.
    const Case cases[] = {
        {{protocol::weapon::kEcm, protocol::weapon::kRailgun}, 1, 4},
        {{protocol::weapon::kSupply, protocol::weapon::kBomb}, 3, 5},
        {{protocol::weapon::kBeam}, -1, -1},
        {{protocol::weapon::kBeam, protocol::weapon::kMissile, protocol::weapon::kBomb}, -1, -1},
        {{}, -1, -1},
    };
    for (const Case& c : cases) {
        net.Clear();
        const dialog::Handle dialog = OpenEntry(0);
        // The dialog opens with two boxes checked, so they are cleared first; otherwise a row with
        // one weapon would really have three or two.
        for (int type = 0; type < protocol::kWeaponTypes; ++type) {
            DialogHost().SetChecked(dialog, ids::kWeaponBoxes[type], false);
        }
        for (int type : c.checked) {
            DialogHost().SetChecked(dialog, ids::kWeaponBoxes[type], true);
        }
        Ok(dialog);
        // A refused dialog is left open here, and the next row presses the lobby's enter button
        // while it is still showing.
        if (c.weapon1 < 0) {
            EXPECT_EQ(Message(dialog), text::kChooseTwoWeapons.Cp932());
            EXPECT_TRUE(Entries().empty());
            EXPECT_TRUE(DialogHost().Exists(dialog));
            continue;
        }
        const auto sent = Entries();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].weapon1, c.weapon1);
        EXPECT_EQ(sent[0].weapon2, c.weapon2);
        // The battle state is read under its lock. The guard ends with the loop body, so the lock
        // is free again before the next row works the dialog.
        BattleLock guard(Battle().lock);
        EXPECT_EQ(Battle().weapon1Type, c.weapon1) << "stored before sending";
        EXPECT_EQ(Battle().weapon2Type, c.weapon2);
    }
}

TEST_F(ChannelDialogTest, EntryPasswordHoldsEightBytes) {
    ShowChannel(0, {"a", "b", "", ""});
    dialog::Handle dialog = OpenEntry(0);
    // Nine bytes is one too many. The same dialog then takes eight, which shows that a refusal
    // leaves it usable and needs no reopening.
    Set(dialog, ids::kPassword, "123456789");
    Ok(dialog);
    EXPECT_EQ(Message(dialog), text::kPasswordTooLong.Cp932());
    EXPECT_TRUE(Entries().empty());
    Set(dialog, ids::kPassword, "12345678");
    Ok(dialog);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].password, "12345678");
}

TEST_F(ChannelDialogTest, OneChannelDialogAtATime) {
    ShowChannel(0, {"a", "b", "", ""});
    const dialog::Handle entry = OpenEntry(0);
    ASSERT_NE(entry, dialog::kNoDialog);
    EXPECT_EQ(scene->OpenChannel(), 0);
    // Opening on another channel replaces the open dialog, even one of the other kind. The scene
    // must forget the old handle and report the new channel.
    const dialog::Handle creation = OpenCreation(1);
    EXPECT_FALSE(DialogHost().Exists(entry)) << "the entry dialog closes first";
    EXPECT_TRUE(DialogHost().Exists(creation));
    EXPECT_EQ(scene->EnterDialogWindow(), dialog::kNoDialog);
    EXPECT_EQ(scene->OpenChannel(), 1);

    // The same holds for two dialogs of one kind: the second creation gets a new window and the
    // first one is gone.
    const dialog::Handle again = OpenCreation(2);
    EXPECT_FALSE(DialogHost().Exists(creation));
    EXPECT_EQ(scene->OpenChannel(), 2);
    // The caption's close box cancels.
    EXPECT_EQ(SceneCreateDialogProc(again, dialog::kClose, 0, 0), 0);
    DialogHost().SendCommand(again, ids::kCancelButton);
    EXPECT_FALSE(DialogHost().Exists(again));
    EXPECT_EQ(scene->OpenChannel(), -1);

    // Closing the lobby takes an open channel dialog with it.
    const dialog::Handle last = OpenEntry(0);
    // The dialog host outlives the scene, so it can still be asked about the old handle.
    DestroyCurrentScene();
    EXPECT_FALSE(DialogHost().Exists(last));
}

TEST(ChannelFormTest, NumbersReadAsTheBoxesReadThem) {
    // The result is an optional. Comparing it with 0 fails when it holds no value, so this also
    // proves that an empty box counts as a number.
    EXPECT_EQ(channel_form::ReadNumber(""), 0);
    EXPECT_EQ(channel_form::ReadNumber("007"), 7);
    EXPECT_EQ(channel_form::ReadNumber("255"), 255);
    // A single character that is no digit refuses the whole text; the 12 in front of it is not
    // used.
    EXPECT_FALSE(channel_form::ReadNumber("12a").has_value());
    EXPECT_FALSE(channel_form::ReadNumber("-3").has_value());
    // Both texts have 22 digits, more than a 64-bit number can hold if they all counted. Leading
    // zeros must not make a small value look too large, and for the larger one it is enough that
    // the result lies above the limit of 999.
    EXPECT_GT(*channel_form::ReadNumber("0000000000000000001000"), 999);
    EXPECT_EQ(*channel_form::ReadNumber("0000000000000000000999"), 999);
}

}  // namespace

}  // namespace skarn::client
