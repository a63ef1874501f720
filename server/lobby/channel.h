#pragma once

#include <array>
#include <atomic>
#include <optional>
#include <string>

#include "common/protocol/messages.h"
#include "common/thread/critical_section.h"
#include "server/battle/channel_battle.h"
#include "server/metrics/server_counters.h"

namespace skarn::server {

class CClientComm;

// One channel: its settings from creation, its 20 participant places in four teams of five and its
// battle. Entering and leaving hold the channel lock, sends included; relays read the places
// without it.
class CChannel : public IBattleChannel {
public:
    CChannel(int index, const protocol::CreateChannel& message, ServerCounters& counters);
    ~CChannel() override;

    int Index() const { return index_; }
    const std::string& Name() const { return name_; }
    const protocol::TeamNames& TeamNames() const { return teamNames_; }
    bool HasBases() const { return (options_ & protocol::kChannelHasBases) != 0; }
    bool HasPassword() const { return !password_.empty(); }
    bool Locked() const { return locked_.load(std::memory_order_acquire); }
    void Lock() { locked_.store(true, std::memory_order_release); }
    // A team whose name begins with "*" only watches: no flagship, no base.
    static bool IsObservingTeam(const std::string& name) { return name.starts_with('*'); }

    int TeamCount(int team) const { return teamCounts_[team].load(std::memory_order_acquire); }
    int ParticipantCount() const;
    CClientComm* Participant(int place) const;
    protocol::ChannelInfo Info() const;

    // Takes the lowest free place of the team for the connection and makes the introductions;
    // the participant index, or -1 (wrong password, team full).
    int Join(CClientComm& connection, int team, const std::string& password);
    // Empties place p and tells the participants; an emptied channel with fortresses gets new bases.
    void Depart(int participant);

    CChannelBattle& Battle() { return battle_; }

    // IBattleChannel
    std::optional<BattleMember> Member(int participant) const override;
    void SendToAll(std::span<const uint8_t> bytes) override;
    void SendTo(int participant, std::span<const uint8_t> bytes) override;
    void ForwardTo(int participant, std::span<const uint8_t> bytes) override;
    void CountRefusal() override;

private:
    // A server chat line to each participant, each with its own index in byte 1.
    void SendNotice(const std::string& text);

    const int index_;
    const std::string name_;
    const protocol::TeamNames teamNames_;
    const std::string password_;
    const int maxEn_;
    const protocol::WeaponSettings weaponSettings_;
    const uint16_t options_;
    ServerCounters& counters_;
    std::atomic<bool> locked_{false};
    CCriticalSection lock_;
    std::array<std::atomic<CClientComm*>, protocol::kParticipants> participants_{};
    std::array<std::atomic<int>, protocol::kTeams> teamCounts_{};
    // Last, so that its worker stops before the places go.
    CChannelBattle battle_;
};

// What the battle keeps of a channel's settings.
BattleRules RulesOf(const protocol::CreateChannel& message);

}  // namespace skarn::server
