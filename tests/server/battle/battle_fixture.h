/*
 * Gives a battle a clock and a channel under the test's control, so that time moves only by hand
 * and every send can be compared byte for byte. A test creates the clock, builds the channel on it
 * and fills places with Add; what the battle sends then collects in sent, in order, to be compared
 * with entries made by ToAll and To. The channel keeps a reference to the clock, so the clock must
 * outlive it.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <vector>

#include "common/protocol/messages.h"
#include "server/battle/battle_clock.h"
#include "server/battle/channel_battle.h"

namespace skarn::test {
using server::BattleMember;
using server::CUnit;
using server::CUnitSet;
using server::IBattleChannel;
using server::IMillisecondClock;

// A clock the test steps by hand.
class ManualClock final : public IMillisecondClock {
public:
    explicit ManualClock(uint32_t start = 0) : now_(start) {}
    uint32_t Now() const override { return now_; }
    // The sum wraps at 32 bits: from 4294967290, advancing by 10 gives 4, so a high start value
    // lets a test cross the wrap.
    void Advance(uint32_t milliseconds) { now_ += milliseconds; }
    void AdvanceTicks(int ticks) { Advance(static_cast<uint32_t>(ticks) * CUnit::kTickMilliseconds); }

private:
    uint32_t now_;
};

// One send the battle made: to every participant (addressee -1) or to one.
struct Sent {
    int addressee;
    protocol::Bytes bytes;
};

// The channel side of a battle: places that tests fill, and a record of every send.
class RecordingChannel final : public IBattleChannel {
public:
    explicit RecordingChannel(const IMillisecondClock& clock) : clock_(clock) {}

    // Puts a participant at place p with fresh units.
    BattleMember& Add(int participant, int atk = 0, int def = 0, int spd = 0) {
        // The member holds a plain pointer to the units owned here. Adding to the same place again
        // destroys the old units, and pointers to them become invalid.
        units_[participant] = std::make_unique<CUnitSet>(clock_);
        members_[participant] = BattleMember{units_[participant].get(), atk, def, spd, 0, 0, 0};
        return *members_[participant];
    }
    // The place must have been filled and the unit must exist, as neither is checked.
    CUnit& Unit(int participant, int unit) { return *units_[participant]->Find(unit); }

    std::optional<BattleMember> Member(int participant) const override {
        if (participant < 0 || participant >= protocol::kParticipants) {
            return std::nullopt;
        }
        // The caller gets a copy of the values, but its pointer leads to the same units.
        return members_[participant];
    }
    void SendToAll(std::span<const uint8_t> bytes) override {
        // The bytes are copied, because a span does not keep its data alive after the call.
        sent.push_back({-1, {bytes.begin(), bytes.end()}});
    }
    void SendTo(int participant, std::span<const uint8_t> bytes) override {
        sent.push_back({participant, {bytes.begin(), bytes.end()}});
    }
    void CountRefusal() override { ++refusals; }

    std::vector<Sent> sent;
    int refusals = 0;

private:
    const IMillisecondClock& clock_;
    std::array<std::optional<BattleMember>, protocol::kParticipants> members_;
    std::array<std::unique_ptr<CUnitSet>, protocol::kParticipants> units_;
};

template <typename Message>
Sent ToAll(const Message& message) {
    return Sent{-1, protocol::Encode(message)};
}
template <typename Message>
Sent To(int participant, const Message& message) {
    return Sent{participant, protocol::Encode(message)};
}

inline bool operator==(const Sent& a, const Sent& b) {
    return a.addressee == b.addressee && a.bytes == b.bytes;
}

inline void PrintTo(const Sent& sent, std::ostream* out) {
    *out << "to " << sent.addressee << ":";
    // Without the cast a byte would be printed as a character.
    for (const uint8_t byte : sent.bytes) {
        *out << ' ' << static_cast<int>(byte);
    }
}

}  // namespace skarn::test
