#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "common/protocol/messages.h"
#include "server/battle/unit.h"
#include "server/battle/unit_set.h"

namespace skarn::server {

// What the battle needs to know about the participant at one place of the channel.
struct BattleMember {
    CUnitSet* units = nullptr;  // the connection's 60 units; lives as long as the connection slot
    int atk = 0;
    int def = 0;
    int spd = 0;
    int weapon1 = 0;  // weapon types 0..7 of the entry
    int weapon2 = 0;
    int level = 0;  // 11 and above: boss fleet
};

// The channel as the battle sees it; CChannel implements it.
class IBattleChannel {
public:
    virtual ~IBattleChannel() = default;
    // The participant at index 0..19, or nothing for an empty place (or an index outside 0..19).
    virtual std::optional<BattleMember> Member(int participant) const = 0;
    // Sends the bytes, in one send, to every participant.
    virtual void SendToAll(std::span<const uint8_t> bytes) = 0;
    // Sends the bytes, in one send, to the participant at that index if there is one.
    virtual void SendTo(int participant, std::span<const uint8_t> bytes) = 0;
    // SendTo for what one participant says to another: it waits for an entry or departure under way,
    // so that it never reaches a newcomer before the introductions it answers.
    virtual void ForwardTo(int participant, std::span<const uint8_t> bytes) { SendTo(participant, bytes); }
    // A message was refused for holding values that no real client sends.
    virtual void CountRefusal() = 0;
};

// The channel's settings from its creation that the battle uses.
struct BattleRules {
    std::array<std::string, protocol::kTeams> teamNames;  // empty: no such team; "*...": an observing team
    int maxEn = 1;                                        // already raised from 0 to 1
    std::array<int, protocol::kWeaponTypes> weaponSettings{};  // indexed by weapon type
    bool fortresses = false;
};

// The battle of one channel: the relay of battle messages, the four bases and the repair worker.
// Handlers run on the sender's connection thread; the worker runs on its own thread.
class CChannelBattle {
public:
    CChannelBattle(IBattleChannel& channel, BattleRules rules,
                   const IMillisecondClock& clock = SystemMillisecondClock());
    ~CChannelBattle();  // stops the worker
    CChannelBattle(const CChannelBattle&) = delete;
    CChannelBattle& operator=(const CChannelBattle&) = delete;

    // One whole framed message of participant `sender` in this channel, dispatched to the handler of
    // its message below. Anything else, a short message or an index out of range is ignored.
    void HandleMessage(int sender, std::span<const uint8_t> message);

    // The battle messages of participant `sender`, their indexes already in range.
    void On(const protocol::Course& course, int sender);
    void On(const protocol::Effect& effect, int sender);
    void On(const protocol::UnitSnapshot& snapshot, int sender);
    void On(const protocol::Attack& attack, int sender);
    void On(const protocol::CreateUnit& create, int sender);
    void On(const protocol::SupplyRequest& request, int sender);

    // The flagship of a playing team's entrant (already in its place): unit 0 is made at the team's
    // start point and its UnitCreated + Course pair goes to every participant in one send.
    void MakeFlagship(int participant);
    // Sends the entrant a UnitCreated + Course pair (one send each) for every existing base.
    void SendBasesTo(int participant);
    // Puts the base of every playing team at its start point with full strength (creation of a
    // channel with fortresses, and when such a channel becomes empty); the other bases stay as they are.
    void SetUpBases();
    // "/owata": destroys every existing unit of the participant and tells every participant.
    void DestroyAll(int participant);

    // The worker: sets up the bases when the channel has fortresses (before StartWorker returns, so the
    // first entrant finds them), then serves one team every 500 ms until stopped. StopWorker waits for
    // the thread to end; both may be called twice. The channel must call StopWorker before its own
    // destruction begins, since the worker calls into it.
    void StartWorker();
    void StopWorker();
    // One repair pass of the worker for team 0..3 (public so tests run passes without the thread).
    void RepairTeam(int team);

    // Base 0..3.
    CUnitBase& Base(int team);

private:
    void Create(int sender, const BattleMember& member, int unit, int count);
    void SendUnitCount(int owner, int unit, int count);
    bool TeamPlays(int team) const;
    bool HasMembers() const;
    void WorkerLoop();

    IBattleChannel& channel_;
    const BattleRules rules_;
    std::array<std::unique_ptr<CUnitBase>, protocol::kBases> bases_;

    std::thread worker_;
    std::mutex workerMutex_;
    std::condition_variable workerWake_;
    bool stop_ = false;
};

}  // namespace skarn::server
