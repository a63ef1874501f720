#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "common/protocol/messages.h"
#include "tools/bot/bot_link.h"
#include "tools/bot/bot_world.h"

namespace skarn::bot {

// Who a bot is and how it plays.
struct BotPlan {
    std::string name;
    int channel = 0;  // 0..5
    int team = 0;     // 0..3
    uint32_t seed = 1;
    int messagesPerSecond = 10;
    // Only moves (the relay benchmark's traffic); otherwise every kind of order.
    bool coursesOnly = false;
    // Drops its connection now and then and comes back into its channel.
    bool churner = false;
    int atk = 40;
    int def = 30;
    int spd = 30;
    int weapon1 = protocol::weapon::kBeam;
    int weapon2 = protocol::weapon::kMissile;
};

// What the swarm currently asks of its bots.
struct BotControl {
    bool playing = false;    // give orders at the plan's rate
    bool churning = false;   // churners may drop their connections
    bool finishing = false;  // send the end marker once, in the channel
};

struct BotStats {
    uint64_t logins = 0;
    uint64_t refusedLogins = 0;
    uint64_t lostConnections = 0;  // closed by the server or failed, outside churn
    uint64_t churnDrops = 0;
    uint64_t stalledLogins = 0;  // connections given up before the login was answered
    uint64_t messagesSent = 0;
    uint64_t messagesReceived = 0;
    uint64_t coursesSent = 0;
    // Relayed copies of orders (courses that move) by the sender's participant index.
    std::array<uint64_t, protocol::kParticipants> coursesReceivedFrom{};
    uint64_t supplyGrants = 0;
    // Microseconds from sending a course to receiving its relayed copy.
    std::vector<uint32_t> latenciesMicroseconds;
};

// One headless player: logs in, creates or enters its channel and team, answers keep-alives and
// plays with a simple AI: moves, both weapons, searchers, splits and supplies to team-mates. It does
// everything on the thread of the swarm that runs it.
class Bot {
public:
    // The end marker a finishing bot sends to its channel.
    static constexpr char kEndMarker[] = "@end";

    Bot(BotPlan plan, std::string host, uint16_t port);

    int Descriptor() const { return link_.Descriptor(); }
    const BotPlan& Plan() const { return plan_; }
    const BotStats& Stats() const { return stats_; }
    void TakeLatencies(std::vector<uint32_t>& into);

    bool InChannel() const { return state_ == State::kChannel; }
    int Participant() const { return world_.LocalIndex(); }
    // Participants the bot sees in its channel, itself included.
    int PresentParticipants() const;
    // True when the end marker arrived from every participant it sees.
    bool SawEndFromAll() const;

    // Reads and handles what arrived.
    void OnReadable(uint32_t now);
    // Connects, retries, gives orders and drops its connection as the control and the plan say.
    void Tick(uint32_t now, const BotControl& control);
    // The first connection attempt, at a time of the millisecond clock.
    void ScheduleConnect(uint32_t at) { reconnectAt_ = at; }
    // Closes the connection for good; the state stays as it was, for the reports.
    void Shut();

    // What the server sends, each handled in the states it belongs to.
    void On(const protocol::KeepAlive& keepAlive, uint32_t now);
    void On(const protocol::LoginResult& result, uint32_t now);
    void On(const protocol::ChannelInfo& info, uint32_t now);
    void On(const protocol::ChannelDeleted& deleted, uint32_t now);
    void On(const protocol::LobbyCounts& counts, uint32_t now);
    void On(const protocol::EnterAccepted& accepted, uint32_t now);
    void On(const protocol::MemberInfo& member, uint32_t now);
    void On(const protocol::MemberLeft& left, uint32_t now);
    void On(const protocol::UnitCreated& created, uint32_t now);
    void On(const protocol::UnitCount& count, uint32_t now);
    void On(const protocol::Course& course, uint32_t now);
    void On(const protocol::UnitSnapshot& snapshot, uint32_t now);
    void On(const protocol::ChatLine& line, uint32_t now);
    void On(const protocol::SupplyGrant& grant, uint32_t now);

private:
    static constexpr uint32_t kNever = UINT32_MAX;

    enum class State {
        kOffline,         // not connected; connects at reconnectAt_
        kAwaitKeepAlive,  // connected; the server's first KeepAlive asks for the login
        kAwaitLoginResult,
        kLobby,
        kChannel,
    };

    void Handle(protocol::ByteSpan message, uint32_t now);
    void GoOffline(uint32_t now, uint32_t delay);
    void TryEnter(uint32_t now);

    // The AI: one order per call.
    void Act(uint32_t now);
    bool Move(int fleet, uint32_t now);
    bool UseWeapon(int fleet, int weaponType, uint32_t now);
    bool LaunchOrRecallSearcher(int fleet, uint32_t now);
    bool Split(int fleet, uint32_t now);
    bool SupplyTeamMate(int fleet);

    struct Target {
        int owner;
        int unit;
        BotWorld::Position at;
    };
    bool NearestEnemy(BotWorld::Position from, uint32_t now, Target& target) const;
    BotWorld::Position Where(const BotWorld::Unit& unit, int owner, uint32_t now) const;
    int FreeSlot(int first, int count) const;
    BotWorld::Position RandomPoint();

    void SendCourse(int unit, BotWorld::Position from, int heading, BotWorld::Position to, int speedFactor);
    void SendSnapshot(int addressee, uint32_t now);
    template <typename Message>
    void Send(const Message& message) {
        if (link_.Send(message)) {
            ++stats_.messagesSent;
        }
    }

    BotPlan plan_;
    std::string host_;
    uint16_t port_;
    BotLink link_;
    State state_ = State::kOffline;
    std::mt19937 random_;
    BotWorld world_;
    std::array<bool, protocol::kChannels> channelExists_{};
    bool lobbyKnown_ = false;
    bool closeRequested_ = false;
    bool endSent_ = false;
    std::array<bool, protocol::kParticipants> endSeenFrom_{};
    uint32_t reconnectAt_ = kNever;
    uint32_t enterAt_ = 0;
    uint32_t connectedAt_ = 0;
    uint32_t nextActionAt_ = 0;
    uint32_t churnAt_ = 0;
    int nextWeapon_ = 0;
    std::deque<std::chrono::steady_clock::time_point> coursesInFlight_;
    BotStats stats_;
};

}  // namespace skarn::bot
