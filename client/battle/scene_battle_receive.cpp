/*
 * Applies the server's messages to the battle model. Receive turns the local player's own
 * departure into a scene change and passes everything else to ApplyBattleMessage, which takes the
 * battle lock and has Dispatch call the matching On handler. Handlers that concern a participant
 * drop the message when that participant is not found. Changes to labels are queued with Defer
 * rather than rendered here, because they belong to the main thread.
 */
#include "client/battle/battle_scene_chat.h"
#include "client/battle/battle_state.h"
#include "client/battle/order_messages.h"
#include "client/battle/player.h"
#include "client/battle/scene_battle.h"
#include "client/battle/unit_fleet.h"
#include "client/shell/net_client.h"
#include "client/ui/dlg_command.h"
#include "common/protocol/dispatch.h"

namespace skarn::client {

using battle::IsFleetSlot;

namespace {

namespace protocol = skarn::protocol;

constexpr uint32_t kWhite = 0xffffffff;

}  // namespace

void SceneBattle::Receive(const uint8_t* message, size_t length) {
    const protocol::ByteSpan bytes(message, length);
    BattleState& battle = Battle();
    // The own departure waits for the scene switch, which must never wait for the battle lock.
    if (!bytes.empty() && bytes[0] == protocol::MemberLeft::kOpcode) {
        const auto left = protocol::Decode<protocol::MemberLeft>(bytes);
        // The departure of another member, or one that fails to decode, goes on to
        // ApplyBattleMessage like any other message.
        if (left && left->index == battle.localIndex) {
            RequestSceneFromNetwork(kSceneLobby);
            return;
        }
    }
    ApplyBattleMessage(message, length);
}

void SceneBattle::ApplyBattleMessage(const uint8_t* message, size_t length) {
    BattleState& battle = Battle();
    BattleLock guard(battle.lock);
    // Dispatch hands the battle on to the handler, which therefore runs under the lock taken here
    // and does not take it itself.
    protocol::Dispatch(protocol::Direction::kToClient, protocol::ByteSpan(message, length), *this, battle);
}

void SceneBattle::On(const protocol::KeepAlive&, BattleState& battle) {
    battle.Net().Send(protocol::KeepAlive{});
}

void SceneBattle::On(const protocol::Effect& effect, BattleState& battle) {
    if (CPlayer* owner = battle.Participant(effect.owner)) {
        owner->TriggerUnitEffect(effect.kind, effect.unit, battle.Participant(effect.otherOwner),
                                 effect.otherUnit);
    }
}

void SceneBattle::On(const protocol::Course& course, BattleState& battle) {
    if (CPlayer* owner = battle.Participant(course.owner)) {
        owner->SetUnitCourse(course.unit, course.x, course.y, course.heading, course.destinationX,
                             course.destinationY, course.speedFactor);
    }
}

void SceneBattle::On(const protocol::SupplyGrant& grant, BattleState& battle) {
    if (battle.me != nullptr) {
        // Sets the fleet's EN and ammunition to the amounts the server grants. The false tells
        // this from the loading of a newly created fleet, for which the UnitCreated handler passes
        // true.
        battle.me->LoadFleet(grant.unit, false, grant.en, grant.ammunition1, grant.ammunition2);
    }
}

void SceneBattle::On(const protocol::MemberInfo& info, BattleState& battle) {
    // The range is checked before the lookup, so an index past the last participant is dropped
    // just as an empty place is.
    CPlayer* player = info.index < battle::kParticipants ? battle.Participant(info.index) : nullptr;
    if (player == nullptr) {
        return;
    }
    const int index = info.index;
    // The local player's own entry makes the view follow and, with the fog on, starts the sighting
    // worker. The entry of another member is answered with a snapshot call for its index instead.
    if (index == battle.localIndex) {
        follow_ = true;
        if (battle.sightOn) {
            worker_.Start(battle);
        }
    } else {
        battle::SendSnapshot(battle, index);
    }
    player->EnterBattle(info.name, info.atk, info.def, info.spd, info.weapon1, info.weapon2);
    // Only the local team has mate labels, and the place in the team picks the cell: with five
    // places to a team, index 13 goes to cell 3.
    if (battle.InLocalTeam(index)) {
        Defer({PendingLabel::kAddMate, index % kMateCells, FleetLabel(info.name, battle.languageEnglish),
               kWhite});
    }
}

void SceneBattle::On(const protocol::MemberLeft& left, BattleState& battle) {
    const int index = left.index;
    CPlayer* player = index < battle::kParticipants ? battle.Participant(index) : nullptr;
    if (player == nullptr) {
        return;
    }
    // The model changes at once, while the label stays until the main thread applies the queued
    // removal.
    player->LeaveBattle();
    if (battle.InLocalTeam(index)) {
        Defer({PendingLabel::kRemoveMate, index % kMateCells, {}, 0});
    }
}

void SceneBattle::On(const protocol::UnitSnapshot& snapshot, BattleState& battle) {
    CPlayer* owner = battle.Participant(snapshot.participant);
    if (owner == nullptr) {
        return;
    }
    for (const protocol::SnapshotRecord& record : snapshot.records) {
        owner->SpawnUnit(record.unit, record.count);
        // The unit is looked up only after the spawn, and may still be missing. A course is set
        // only when the unit exists and its owner is active.
        if (CUnit* unit = owner->Unit(record.unit); owner->active && unit != nullptr) {
            unit->SetCourse(record.x, record.y, record.heading, record.destinationX, record.destinationY,
                            record.speedFactor);
        }
    }
}

void SceneBattle::On(const protocol::ChatLine& line, BattleState& battle) {
    if (!line.text.empty() && line.text[0] == battle_scene::kHiddenChatMark) {
        return;
    }
    const int senderTeam = line.sender / battle::kPlacesPerTeam;
    const std::string text =
        battle_scene::FormatChatLine(line.name, line.text, line.kind, senderTeam, battle.teamNames);
    const uint32_t colour = battle_scene::ChatColour(line.kind, senderTeam);
    // A long line becomes several labels, queued in the order of the pieces and all in the colour
    // of the whole line.
    for (std::string& piece : battle_scene::SplitChatLine(text)) {
        Defer({PendingLabel::kChatLine, 0, std::move(piece), colour});
    }
}

void SceneBattle::On(const protocol::UnitCount& count, BattleState& battle) {
    CPlayer* owner = battle.Participant(count.owner);
    if (owner == nullptr) {
        return;
    }
    const int result = owner->SetUnitCount(count.unit, count.count);
    // What SetUnitCount returns, not the count in the message, decides whether the fleet's button
    // goes off. Units outside the fleet slots have no button to change.
    if (result == 0 && count.owner == battle.localIndex && IsFleetSlot(count.unit)) {
        commandDialog_->SetFleetAvailable(count.unit, false);
    }
}

void SceneBattle::On(const protocol::UnitCreated& created, BattleState& battle) {
    CPlayer* owner = battle.Participant(created.owner);
    if (owner == nullptr) {
        return;
    }
    owner->SpawnUnit(created.unit, created.count);
    if (created.owner != battle.localIndex || !IsFleetSlot(created.unit) || battle.me == nullptr) {
        return;
    }
    CPlayerMe& me = *battle.me;
    const int slot = created.unit;
    const int selected = commandDialog_->SelectedFleet();
    // A new fleet in the selected slot starts full, with the battle's maximum EN and the table's
    // ammunition for both weapon types.
    if (slot == selected) {
        me.LoadFleet(slot, true, battle.maxEn, battle.WeaponTable(battle.weapon1Type),
                     battle.WeaponTable(battle.weapon2Type));
    } else {
        // A fleet split off the selected fleet takes over its EN and ammunition.
        const CUnitFleetMe* source = me.Fleet(selected);
        // The new fleet gets the whole values, not a share: if the selected fleet has an EN of 60,
        // the new one starts with 60 too. Without a selected fleet its EN is 0.
        me.LoadFleet(slot, true, source != nullptr ? source->en : 0, me.WeaponAmmo(selected, 0),
                     me.WeaponAmmo(selected, 1));
    }
    commandDialog_->SetFleetAvailable(slot, true);
}

}  // namespace skarn::client
