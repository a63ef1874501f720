#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/protocol/messages.h"

namespace skarn::bot {

// What one bot knows of its battle: who takes part and where their units are. Positions are
// estimated from the last relayed course with the server's own speed rule, turns ignored; good enough
// to aim and to report a present position in the next course.
class BotWorld {
public:
    struct Unit {
        bool exists = false;
        int count = 0;
        int x = 0;  // at the course's start
        int y = 0;
        int heading = 0;
        int destinationX = 0;
        int destinationY = 0;
        int speedFactor = 0;
        uint32_t courseStart = 0;  // milliseconds of the bot's clock
    };
    struct Participant {
        bool present = false;
        std::string name;
        int spd = 0;
        int weapon1 = 0;
        int weapon2 = 0;
        std::array<Unit, protocol::kUnitsPerParticipant> units{};
    };
    struct Position {
        int x;
        int y;
    };

    // A new battle: nobody present, no units.
    void Reset(int localIndex);
    int LocalIndex() const { return localIndex_; }
    int LocalTeam() const { return localIndex_ / protocol::kPlacesPerTeam; }

    void OnMemberInfo(const protocol::MemberInfo& member);
    void OnMemberLeft(int participant);
    void OnUnitCreated(int owner, int unit, int count, uint32_t now);
    void OnUnitCount(int owner, int unit, int count);
    void OnCourse(const protocol::Course& course, uint32_t now);
    void OnSnapshot(const protocol::UnitSnapshot& snapshot, uint32_t now);

    // Participant 0..19 or the bases at 20; nothing for any other index.
    const Participant* Find(int participant) const;
    Participant* Find(int participant);
    const Participant& Local() const { return participants_[localIndex_]; }
    const Unit* LocalUnit(int unit) const;
    // Where a unit is now, from its last course.
    static Position Estimate(const Unit& unit, int spd, uint32_t now);

private:
    int localIndex_ = 0;
    // Participants 0..19, then the bases' owner.
    std::array<Participant, protocol::kParticipants + 1> participants_{};
};

}  // namespace skarn::bot
