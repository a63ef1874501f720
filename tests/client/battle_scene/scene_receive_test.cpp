/*
 * Feeds server messages to the battle scene and checks the battle state, the replies recorded in
 * net and the command panel. Battle state changes as soon as Deliver returns, while labels and
 * chat lines wait for the next RunFrame, so several tests check before and after a frame. The
 * local player is participant 0 unless a test restarts the scene with another index. Messages
 * normally arrive on the test's own thread; the departure test needs a second one because that
 * delivery blocks until the scene switch ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "client/battle/battle_state.h"
#include "client/battle/label_atlas.h"
#include "client/battle/player.h"
#include "client/battle/unit_fleet.h"
#include "client/battle/weapon.h"
#include "client/shell/scene.h"
#include "client/ui/dlg_command.h"
#include "common/time/millisecond_clock.h"
#include "tests/client/battle_scene/battle_scene_fixture.h"

namespace skarn::test {
using client::Battle;
using client::CUnit;
using client::CUnitFleetMe;
using client::kDefaultWeaponTable;
using client::kNoSceneChange;
using client::kSceneLobby;
using client::pendingSceneId;
using client::sceneSwitchInProgress;
namespace {

using BattleSceneReceive = BattleSceneTest;

TEST_F(BattleSceneReceive, OwnEntryFollowsAndStartsTheWorkerOthersGetTheUnitList) {
    EXPECT_FALSE(scene->Following());
    EXPECT_FALSE(scene->SightWorkerRunning());
    Enter(0, "Me");
    EXPECT_TRUE(scene->Following());
    EXPECT_TRUE(scene->SightWorkerRunning());
    EXPECT_TRUE(net.sent.empty()) << "no unit list for one's own entry";
    Spawn(0, 0, 1000, 400, 500);

    Enter(1, "Mate");
    Enter(5, "Foe");
    // In these outgoing lists the participant is the member who has just entered, while the
    // records describe the local player's units. The single record is the fleet of 1000 spawned
    // above.
    const auto lists = net.All<protocol::UnitSnapshot>(protocol::UnitSnapshot::kOpcode);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].participant, 1);
    EXPECT_EQ(lists[1].participant, 5);
    ASSERT_EQ(lists[1].records.size(), 1u);
    EXPECT_EQ(lists[1].records[0].count, 1000);
    EXPECT_TRUE(Battle().players[5]->active);

    // The team's fleet labels are rendered on the main thread; the enemy gets none.
    EXPECT_EQ(scene->MateCell(0), -1);
    RunFrame();
    EXPECT_GE(scene->MateCell(0), 0);
    EXPECT_GE(scene->MateCell(1), 0);
    EXPECT_TRUE(scene->HudLabels().IsUsed(scene->MateCell(1)));
    // Places 0 and 1 belong to the local player and the mate. The enemy must not take a third, so
    // the rest stay at -1, which means no label.
    for (int place = 2; place < SceneBattle::kMateCells; ++place) {
        EXPECT_EQ(scene->MateCell(place), -1) << place;
    }

    protocol::MemberLeft left;
    left.index = 1;
    Deliver(left);
    EXPECT_FALSE(Battle().players[1]->active);
    // Read before the frame, because the frame resets the place to -1 and the test still needs the
    // old cell number to see that the atlas got it back.
    const int cell = scene->MateCell(1);
    RunFrame();
    EXPECT_EQ(scene->MateCell(1), -1);
    EXPECT_FALSE(scene->HudLabels().IsUsed(cell));
}

TEST_F(BattleSceneReceive, AUnitListPlacesTheSendersUnits) {
    Enter(0, "Me");
    Enter(5, "Foe");
    protocol::UnitSnapshot list;
    list.participant = 5;
    // A record starts with slot, count, x, y and heading, as the checks below show. This one fills
    // slot 0 and the next one slot 22.
    list.records.push_back({0, 700, 1000, 2000, 16384, 1000, 2000, 0});
    list.records.push_back({22, 1, 1100, 2100, 0, 1100, 2100, 0});
    list.records.push_back({200, 5, 0, 0, 0, 0, 0, 0});  // no such slot
    Deliver(list);
    const CUnit& fleet = *Battle().players[5]->units[0];
    EXPECT_TRUE(fleet.exists);
    EXPECT_EQ(fleet.count, 700);
    EXPECT_EQ(fleet.x, 1000);
    EXPECT_EQ(fleet.y, 2000);
    EXPECT_EQ(fleet.heading, 16384);
    EXPECT_TRUE(Battle().players[5]->units[22]->exists);
    EXPECT_EQ(Battle().players[5]->units[22]->x, 1100);
    // From somebody who has not entered: nothing.
    list.participant = 7;
    Deliver(list);
    // The player object exists for index 7 even though nobody entered, so the units can be
    // inspected; the list must not have created one.
    EXPECT_FALSE(Battle().players[7]->units[0]->exists);
}

TEST_F(BattleSceneReceive, AnObserverRunsNoWorker) {
    // Replaces the scene made by SetUp. Index 10 falls in the third team, here the watchers, for
    // whom sight is off and the worker has nothing to find.
    StartScene(10, {"Blue", "Red", "*watch"});
    Enter(10, "Eye");
    EXPECT_FALSE(Battle().sightOn);
    EXPECT_TRUE(scene->Following());
    EXPECT_FALSE(scene->SightWorkerRunning());
}

TEST_F(BattleSceneReceive, NewFleetsGetAFullLoadOrInheritFromTheSelectedFleet) {
    Enter(0, "Me");
    Spawn(0, 0, 1000, 400, 500);
    CUnitFleetMe& flagship = *Battle().me->Fleet(0);
    EXPECT_EQ(flagship.en, 500) << "the selected fleet gets the maximum EN";
    // Weapon place 1 holds the second weapon, type 2 by default, so its full load is entry 2 of
    // the table.
    EXPECT_EQ(Battle().me->WeaponAmmo(0, 1), kDefaultWeaponTable[2]);
    EXPECT_TRUE(scene->CommandDialog().fleetButtons[0]->visible);

    // Both values are moved off their maximum, so that an inherited load (123 EN, five rounds
    // fewer) can be told from a full one. Fleet 0 is still the selected fleet when fleet 3
    // arrives.
    flagship.en = 123;
    flagship.Weapon(1)->Consume(5);
    Deliver(protocol::UnitCreated{0, 3, 200});
    const CUnitFleetMe& split = *Battle().me->Fleet(3);
    EXPECT_TRUE(split.exists);
    EXPECT_EQ(split.en, 123) << "a split takes the EN of the fleet selected when it arrives";
    EXPECT_EQ(Battle().me->WeaponAmmo(3, 1), kDefaultWeaponTable[2] - 5);
    EXPECT_TRUE(scene->CommandDialog().fleetButtons[3]->visible);

    // A supply adds to EN, capped at the maximum.
    Deliver(protocol::SupplyGrant{0, 3, 1000, 0, 0});
    // 123 + 1000 would be 1123; the battle was started with a maximum of 500.
    EXPECT_EQ(split.en, 500);

    // A count of zero hides the fleet's button; another participant's fleets leave the panel alone.
    Deliver(protocol::UnitCreated{0, 2, 100});
    // The enemy's fleet uses the same slot 2 as the local one, so a handler that ignored the owner
    // would hide the wrong button.
    Enter(5, "Foe");
    Deliver(protocol::UnitCreated{5, 2, 100});
    Deliver(protocol::UnitCount{5, 2, 0});
    EXPECT_TRUE(scene->CommandDialog().fleetButtons[2]->visible);
    Deliver(protocol::UnitCount{0, 3, 0});
    EXPECT_FALSE(scene->CommandDialog().fleetButtons[3]->visible);
    EXPECT_TRUE(scene->CommandDialog().fleetButtons[0]->visible);
}

TEST_F(BattleSceneReceive, KeepAliveIsAnsweredAndBadIndicesAreIgnored) {
    Deliver(protocol::KeepAlive{});
    EXPECT_EQ(net.Opcodes(), "S");
    Enter(0, "Me");
    // Out-of-range participants and slots, and messages of other kinds, change nothing.
    Deliver(protocol::UnitCreated{21, 0, 100});
    Deliver(protocol::UnitCreated{0, 200, 100});
    Deliver(protocol::UnitCount{99, 0, 0});
    // The first effect has a bad source, the second a bad target; each index must be checked
    // before it is used for a lookup.
    Deliver(protocol::Effect{'b', 250, 0, 3, 0});
    Deliver(protocol::Effect{'b', 0, 0, 250, 0});
    Deliver(protocol::SupplyGrant{0, 77, 10, 1, 1});
    Enter(30, "Ghost");
    protocol::MemberLeft ghost;
    ghost.index = 40;
    Deliver(ghost);
    const uint8_t junk[] = {'Z', 1, 2};
    scene->Receive(junk, sizeof junk);
    // A message cut short after its first field must be dropped, not read past its end.
    const uint8_t truncated[] = {'m', 0};
    scene->Receive(truncated, sizeof truncated);
    // The creation for slot 200 named the local player, so a total of 0 shows that it added no
    // ships.
    EXPECT_EQ(Battle().me->TotalShips(), 0);
    EXPECT_TRUE(scene->CommandDialog().fleetButtons[0]->visible) << "the first button shows from the start";
}

TEST_F(BattleSceneReceive, ChatLinesReachTheLogInPiecesAndAtSignTextsAreHidden) {
    protocol::ChatLine line;
    line.sender = 5;
    line.kind = 4;
    line.name = "Foe";
    line.text = std::string(200, 'x');
    Deliver(line);
    line.text = "@secret";
    Deliver(line);
    line.kind = 0;
    line.text = "to blue";
    Deliver(line);
    EXPECT_EQ(scene->ChatLog().GetRingFill(), 0) << "rendered on the main thread only";
    RunFrame();
    // A line is cut into pieces of 38 bytes and at most four are kept, so 200 letters give 4. The
    // text starting with @ adds none and the short team line adds 1, which makes 5.
    EXPECT_EQ(scene->ChatLog().GetRingFill(), 5) << "four pieces of the long line, then the team line";
}

TEST_F(BattleSceneReceive, OwnDepartureSwitchesToTheLobbyWithoutHoldingTheBattleLock) {
    Enter(0, "Me");
    std::atomic<bool> returned{false};
    // Delivered from a second thread, as this call returns only after the switch is over; on the
    // main thread the test would wait for itself.
    std::thread network([&] {
        protocol::MemberLeft left;
        left.index = 0;
        Deliver(left);
        returned.store(true);
    });
    // The request for the lobby shows that the other thread has got as far as its wait.
    while (pendingSceneId.load() != kSceneLobby) {
        SleepMilliseconds(1);
    }
    EXPECT_EQ(sceneSwitchInProgress.load(), 1);
    // The main thread can still run a frame while the network thread waits.
    RunFrame();
    EXPECT_FALSE(returned.load());
    // Plays the main loop's part in ending the switch. It must come before the join, which
    // otherwise would never return.
    sceneSwitchInProgress.store(0);
    network.join();
    EXPECT_TRUE(returned.load());
    pendingSceneId.store(kNoSceneChange);
}

}  // namespace
}  // namespace skarn::test
