// The bot's AI: each call gives one order to one of its fleets, falling back to a move when the
// chosen order has nothing to act on.

#include <algorithm>
#include <cstdlib>

#include "common/math/cmath.h"
#include "tools/bot/bot.h"

namespace skarn::bot {
namespace {

// The top forward speed factor: Move draws from 1 up to it, while launches and splits use it as it
// is.
constexpr int kOrdinaryMove = 5;
constexpr int kBackwards = -2;
// A missile or bomb needs a target within this reach, else the fleet moves toward it instead.
constexpr int kLaunchReach = 2000;
// A searcher carries the value the game client gives one that escorts nobody.
constexpr int kPlainSearcher = 1;
// The fleet a searcher comes from keeps at least this many ships.
constexpr int kSearcherSourceShips = 100;
// With this many in flight, the next searcher order recalls one instead of launching.
constexpr int kMaxSearchers = 4;
// Fleets above this many ships split a third off.
constexpr int kSplitThreshold = 1200;
// A divisor: a fleet of 1500 ships asks for a new one of 500.
constexpr int kSplitShare = 3;

// Types without a case of their own fall to the supply effect. UseWeapon sends supply devices
// elsewhere before it asks.
uint8_t EffectOf(int weaponType) {
    switch (weaponType) {
        case protocol::weapon::kBeam:
            return protocol::effect::kBeam;
        case protocol::weapon::kRailgun:
            return protocol::effect::kRailgun;
        case protocol::weapon::kMissile:
            return protocol::effect::kMissile;
        case protocol::weapon::kBomb:
            return protocol::effect::kBomb;
        case protocol::weapon::kEcm:
            return protocol::effect::kEcm;
        default:
            return protocol::effect::kSupply;
    }
}

// Where FleetReach gives nothing above zero, kLaunchReach stands in.
int ReachOf(int weaponType) {
    const int reach = protocol::weapon::FleetReach(weaponType);
    return reach > 0 ? reach : kLaunchReach;
}

// CMath::Atan2 gets the x difference first here, the reverse of std::atan2's order; keep that when
// changing the call.
int Bearing(BotWorld::Position from, BotWorld::Position to) {
    return CMath::NormalizeAngle(CMath::Atan2(to.x - from.x, to.y - from.y));
}

// Callers compare squares, which saves the root. The sum needs 64 bits, since 50000 squared
// already exceeds a 32-bit int.
int64_t DistanceSquared(BotWorld::Position a, BotWorld::Position b) {
    const int64_t dx = a.x - b.x;
    const int64_t dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

// Picks one of the bot's existing fleets at random and rolls an order for it. Move, UseWeapon,
// LaunchOrRecallSearcher and Split dereference LocalUnit(fleet) without a test, so they must only
// be given a slot that was found occupied, as here.
void Bot::Act(uint32_t now) {
    std::vector<int> fleets;
    for (int slot = protocol::kFirstFleet; slot < protocol::kFleets; ++slot) {
        if (world_.LocalUnit(slot) != nullptr) {
            fleets.push_back(slot);
        }
    }
    if (fleets.empty()) {
        return;
    }
    const int fleet = fleets[random_() % fleets.size()];
    if (plan_.coursesOnly) {
        Move(fleet, now);
        return;
    }
    // Rolls 0 to 24 use a weapon, 25 to 32 handle a searcher, 33 to 37 split and 38 to 45 supply.
    // The other 54 leave done false and become moves, as does an order that returned false.
    const unsigned roll = random_() % 100;
    bool done = false;
    if (roll < 25) {
        // Flipped before use, so 0 becomes 1 and weapon2 is tried. The flip stays even if the
        // weapon finds no target, and the next weapon order tries the other one.
        nextWeapon_ ^= 1;
        done = UseWeapon(fleet, nextWeapon_ == 0 ? plan_.weapon1 : plan_.weapon2, now);
    } else if (roll < 33) {
        done = LaunchOrRecallSearcher(fleet, now);
    } else if (roll < 38) {
        done = Split(fleet, now);
    } else if (roll < 46) {
        done = SupplyTeamMate(fleet);
    }
    if (!done) {
        Move(fleet, now);
    }
}

// The estimate depends on the owner's spd; an owner that Find does not know counts as spd 0.
BotWorld::Position Bot::Where(const BotWorld::Unit& unit, int owner, uint32_t now) const {
    const BotWorld::Participant* participant = world_.Find(owner);
    return BotWorld::Estimate(unit, participant != nullptr ? participant->spd : 0, now);
}

BotWorld::Position Bot::RandomPoint() {
    // The + 1 makes the far edges reachable, which matches the inclusive range SendCourse clamps
    // to.
    return {static_cast<int>(random_() % (protocol::kFieldWidth + 1)),
            static_cast<int>(random_() % (protocol::kFieldHeight + 1))};
}

// Searches [first, first + count) from the bottom and gives -1 when every slot is taken.
int Bot::FreeSlot(int first, int count) const {
    for (int slot = first; slot < first + count; ++slot) {
        if (world_.LocalUnit(slot) == nullptr) {
            return slot;
        }
    }
    return -1;
}

// Goes through the participants and the bases, which share one owner index, kBasesOwner. Absent
// participants, the bot's own team with the bot itself, and that team's base are passed over. On
// false, target is left untouched; at equal distances the first unit found wins.
bool Bot::NearestEnemy(BotWorld::Position from, uint32_t now, Target& target) const {
    int64_t best = INT64_MAX;
    for (int owner = 0; owner <= protocol::kBasesOwner; ++owner) {
        const BotWorld::Participant* participant = world_.Find(owner);
        const bool bases = owner == protocol::kBasesOwner;
        // Integer division gives the team: with five places each, owners 5 to 9 are team 1.
        if (!bases && (!participant->present || owner / protocol::kPlacesPerTeam == world_.LocalTeam())) {
            continue;
        }
        const int units = bases ? protocol::kBases : protocol::kFleets;
        for (int slot = 0; slot < units; ++slot) {
            const BotWorld::Unit& unit = participant->units[slot];
            // A base's slot is the number of the team it belongs to.
            if (!unit.exists || (bases && slot == world_.LocalTeam())) {
                continue;
            }
            const BotWorld::Position at = Where(unit, owner, now);
            if (const int64_t d2 = DistanceSquared(from, at); d2 < best) {
                best = d2;
                target = {owner, slot, at};
            }
        }
    }
    return best != INT64_MAX;
}

// Both ends are clamped to the field before they are narrowed to uint16_t, where an x of -3 would
// turn into 65533. The time of sending joins the back of coursesInFlight_, so the oldest course
// stays in front.
void Bot::SendCourse(int unit, BotWorld::Position from, int heading, BotWorld::Position to, int speedFactor) {
    to.x = std::clamp(to.x, 0, protocol::kFieldWidth);
    to.y = std::clamp(to.y, 0, protocol::kFieldHeight);
    Send(protocol::Course{static_cast<uint8_t>(world_.LocalIndex()), static_cast<uint8_t>(unit),
                          static_cast<uint16_t>(std::clamp(from.x, 0, protocol::kFieldWidth)),
                          static_cast<uint16_t>(std::clamp(from.y, 0, protocol::kFieldHeight)),
                          static_cast<uint16_t>(heading), static_cast<uint16_t>(to.x),
                          static_cast<uint16_t>(to.y), static_cast<int8_t>(speedFactor)});
    ++stats_.coursesSent;
    coursesInFlight_.push_back(std::chrono::steady_clock::now());
}

// Gives an order in every case, which is why Act can fall back on it. About half the moves head
// for the nearest enemy; the others, and those that find no enemy, use the random point.
bool Bot::Move(int fleet, uint32_t now) {
    const BotWorld::Unit& unit = *world_.LocalUnit(fleet);
    const BotWorld::Position from = Where(unit, world_.LocalIndex(), now);
    Target enemy{};
    BotWorld::Position to = RandomPoint();
    if (random_() % 2 == 0 && NearestEnemy(from, now, enemy)) {
        to = enemy.at;
    }
    // Every order moves (speed factor other than 0), which tells it apart from the server's courses.
    const int speedFactor =
        random_() % 10 == 0 ? kBackwards : 1 + static_cast<int>(random_() % kOrdinaryMove);
    // The course keeps the fleet's present heading, whereas missiles and searchers start out with
    // the bearing to their goal. One speed factor in ten is -2, the others are 1 to 5.
    SendCourse(fleet, from, unit.heading, to, speedFactor);
    return true;
}

// Returns false before anything is sent when there is no enemy or the nearest one is out of reach,
// so that Act moves the fleet instead.
bool Bot::UseWeapon(int fleet, int weaponType, uint32_t now) {
    if (weaponType == protocol::weapon::kSupply) {
        return SupplyTeamMate(fleet);
    }
    const BotWorld::Unit& unit = *world_.LocalUnit(fleet);
    const BotWorld::Position from = Where(unit, world_.LocalIndex(), now);
    Target enemy{};
    // The distance is only looked at once enemy has been filled in. The reach is widened before it
    // is multiplied; a reach of 2000 is compared as 4000000.
    if (!NearestEnemy(from, now, enemy) ||
        DistanceSquared(from, enemy.at) > int64_t{ReachOf(weaponType)} * ReachOf(weaponType)) {
        return false;
    }
    const int me = world_.LocalIndex();
    const uint8_t kind = EffectOf(weaponType);
    if (weaponType == protocol::weapon::kMissile || weaponType == protocol::weapon::kBomb) {
        // The fleet's missile slot: launch it toward the target, or let a flying one hit and remove itself.
        const int missile = protocol::kFirstMissile + fleet;
        // A strike takes two orders: one creates the missile and sends it off, and a later one
        // that finds the slot occupied makes the hit.
        if (world_.LocalUnit(missile) == nullptr) {
            // Creation goes first, because the course that follows names the new unit.
            Send(protocol::CreateUnit{static_cast<uint8_t>(fleet), static_cast<uint8_t>(missile), 0});
            SendCourse(missile, from, Bearing(from, enemy.at), enemy.at, kOrdinaryMove);
            return true;
        }
        // The missile's removal has to come last, since the attack before it still names the
        // missile as the attacker.
        Send(protocol::Effect{kind, static_cast<uint8_t>(me), static_cast<uint8_t>(missile),
                              static_cast<uint8_t>(enemy.owner), static_cast<uint8_t>(enemy.unit)});
        Send(protocol::Attack{static_cast<uint8_t>(weaponType), static_cast<uint8_t>(missile),
                              static_cast<uint8_t>(enemy.owner), static_cast<uint8_t>(enemy.unit)});
        Send(protocol::Attack{protocol::weapon::kNoDamage, static_cast<uint8_t>(missile),
                              static_cast<uint8_t>(me), static_cast<uint8_t>(missile)});
        return true;
    }
    // With ECM the effect names the fleet itself as its target, while the attack below still names
    // the enemy.
    const bool ecm = weaponType == protocol::weapon::kEcm;
    Send(protocol::Effect{kind, static_cast<uint8_t>(me), static_cast<uint8_t>(fleet),
                          static_cast<uint8_t>(ecm ? me : enemy.owner),
                          static_cast<uint8_t>(ecm ? fleet : enemy.unit)});
    Send(protocol::Attack{static_cast<uint8_t>(weaponType), static_cast<uint8_t>(fleet),
                          static_cast<uint8_t>(enemy.owner), static_cast<uint8_t>(enemy.unit)});
    return true;
}

// The fleet matters only for a launch; a recall may take a searcher that came from another one.
// False means no free slot or too few ships in the source.
bool Bot::LaunchOrRecallSearcher(int fleet, uint32_t now) {
    int flying = 0;
    int oldest = -1;
    for (int slot = protocol::kFirstSearcher; slot < protocol::kFirstSearcher + protocol::kSearchers;
         ++slot) {
        if (world_.LocalUnit(slot) != nullptr) {
            ++flying;
            // Keeps the lowest occupied slot, whatever the order of launching.
            oldest = oldest < 0 ? slot : oldest;
        }
    }
    if (flying >= kMaxSearchers) {
        // Recalled: the searcher names itself as the target and is gone.
        Send(protocol::Attack{protocol::weapon::kNoDamage, static_cast<uint8_t>(oldest),
                              static_cast<uint8_t>(world_.LocalIndex()), static_cast<uint8_t>(oldest)});
        return true;
    }
    const int searcher = FreeSlot(protocol::kFirstSearcher, protocol::kSearchers);
    const BotWorld::Unit& source = *world_.LocalUnit(fleet);
    // Exactly 100 ships are refused; 101 is the smallest fleet that may launch.
    if (searcher < 0 || source.count <= kSearcherSourceShips) {
        return false;
    }
    const BotWorld::Position from = Where(source, world_.LocalIndex(), now);
    const BotWorld::Position to = RandomPoint();
    Send(protocol::CreateUnit{static_cast<uint8_t>(fleet), static_cast<uint8_t>(searcher), kPlainSearcher});
    SendCourse(searcher, from, Bearing(from, to), to, kOrdinaryMove);
    return true;
}

// Asks for a new fleet in the lowest free slot. 1200 ships are too few; 1201 give 1201 / 3 = 400,
// rounded down.
bool Bot::Split(int fleet, uint32_t now) {
    const BotWorld::Unit& source = *world_.LocalUnit(fleet);
    const int newFleet = FreeSlot(protocol::kFirstFleet, protocol::kFleets);
    if (newFleet < 0 || source.count <= kSplitThreshold) {
        return false;
    }
    const BotWorld::Position from = Where(source, world_.LocalIndex(), now);
    Send(protocol::CreateUnit{static_cast<uint8_t>(fleet), static_cast<uint8_t>(newFleet),
                              static_cast<uint16_t>(source.count / kSplitShare)});
    // As the game client does: the new fleet's first course starts at the source's position.
    SendCourse(newFleet, from, source.heading, from, kOrdinaryMove);
    return true;
}

// Requests a supply for the first existing fleet of a present team-mate, or returns false when
// there is none. The random start spreads the requests over the team instead of favouring its
// lowest place.
bool Bot::SupplyTeamMate(int fleet) {
    const int me = world_.LocalIndex();
    const int first = world_.LocalTeam() * protocol::kPlacesPerTeam;
    const int offset = static_cast<int>(random_() % protocol::kPlacesPerTeam);
    for (int step = 0; step < protocol::kPlacesPerTeam; ++step) {
        // Wraps within the team: with five places, team 2 and offset 3 try 13, 14, 10, 11 and 12.
        const int mate = first + (offset + step) % protocol::kPlacesPerTeam;
        const BotWorld::Participant* participant = world_.Find(mate);
        if (mate == me || !participant->present) {
            continue;
        }
        for (int slot = protocol::kFirstFleet; slot < protocol::kFleets; ++slot) {
            if (participant->units[slot].exists) {
                Send(protocol::SupplyRequest{static_cast<uint8_t>(fleet), static_cast<uint8_t>(mate),
                                             static_cast<uint8_t>(slot)});
                return true;
            }
        }
    }
    return false;
}

}  // namespace skarn::bot
