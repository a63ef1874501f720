/*
 * Runs the fight of one channel on the unit records its members hold. Dispatch hands each message
 * to the matching On overload, which looks up the sender's units, updates the model where needed
 * and sends the outcome through the channel. Hits, splits and repairs end in a UnitCount, so
 * clients learn ship numbers from the server's record. Connection threads and the worker touch the
 * same units; workerMutex_ covers the thread handle and the stop flag and does not protect units.
 */
#include "server/battle/channel_battle.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "common/protocol/dispatch.h"
#include "server/battle/plausibility.h"

namespace skarn::server {

namespace {

using protocol::Bytes;

constexpr int kFlagshipShips = 15000;
constexpr int kBossFlagshipShips = 65535;
constexpr int kBossFleetLevel = 11;
constexpr int kBaseShips = 30000;
constexpr int kDestroyAllDamage = 65535;

constexpr int kMinimumSplit = 100;
constexpr int kSplitReserve = 100;  // a split must leave the source more than this

constexpr int kRepairShips = 30;
constexpr int kRepairRangeSquared = 2916;  // 54 field units
// 14970 plus one repair of 30 gives 15000, the strength of an ordinary flagship.
constexpr int kRepairOwnerCap = 14970;     // owners with more ships in their fleets get no repair
constexpr auto kWorkerPeriod = std::chrono::milliseconds(500);

constexpr int64_t kMaxGrantEn = 0xFFFF;
constexpr int kMaxGrantAmmunition = 255;

struct StartPoint {
    int x;
    int y;
    int flagshipHeading;
};
// Indexed by team. A team's base stands on the same point as its flagships, but with heading 0.
constexpr std::array<StartPoint, protocol::kTeams> kStartPoints{{
    {3000, 5880, 40960},
    {3000, 200, 24576},
    {200, 5880, 57344},
    {200, 200, 8192},
}};

// Integer arithmetic, with the fixed part added after the division. A beam with atk 50 from 15000
// ships does 60 * 15000 / 4300 = 209, plus 12, so 221; a missile from the same unit does 545 + 64
// = 609. An unknown weapon type does nothing.
int Damage(int weaponType, int atk, int count) {
    switch (weaponType) {
        case protocol::weapon::kBeam:
            return (atk + 10) * count / 4300 + 12;
        case protocol::weapon::kRailgun:
            return (atk + 10) * count / 4900 + 12;
        case protocol::weapon::kMissile:
            return (atk + 30) * count / 2200 + 64;
        case protocol::weapon::kBomb:
            return (atk + 30) * count / 3200 + 64;
        case protocol::weapon::kEcm:
            return count / 100 + 52;
        default:
            return 0;
    }
}

// A unit's UnitCreated followed by its resting Course, as one block of 21 bytes.
Bytes CreatedWithCourse(int owner, int unit, int count, int x, int y, int heading) {
    Bytes bytes;
    protocol::AppendTo(bytes, protocol::UnitCreated{static_cast<uint8_t>(owner), static_cast<uint8_t>(unit),
                                                    static_cast<uint16_t>(count)});
    const auto fx = static_cast<uint16_t>(x);
    const auto fy = static_cast<uint16_t>(y);
    protocol::AppendTo(bytes, protocol::Course{static_cast<uint8_t>(owner), static_cast<uint8_t>(unit), fx,
                                               fy, static_cast<uint16_t>(heading), fx, fy, 0});
    return bytes;
}

}  // namespace

CChannelBattle::CChannelBattle(IBattleChannel& channel, BattleRules rules, const IMillisecondClock& clock)
    : channel_(channel), rules_(std::move(rules)) {
    // Each team gets a base record even without fortresses, so bases_ never holds null; Exists()
    // tells whether a base is in play.
    for (auto& base : bases_) {
        base = std::make_unique<CUnitBase>(clock);
    }
}

CChannelBattle::~CChannelBattle() {
    StopWorker();
}

void CChannelBattle::HandleMessage(int sender, std::span<const uint8_t> message) {
    if (protocol::IsParticipantIndex(sender)) {
        protocol::Dispatch(protocol::Direction::kToServer, message, *this, sender);
    }
}

void CChannelBattle::On(const protocol::Course& course, int sender) {
    const auto member = channel_.Member(sender);
    if (!member || !member->units) {
        return;
    }
    CUnit* unit = member->units->Find(course.unit);
    if (unit == nullptr) {
        return;
    }
    unit->SetCourse(course.x, course.y, course.heading, course.destinationX, course.destinationY,
                    course.speedFactor);
    protocol::Course relay = course;
    // The owner is overwritten with the sender's own index, so a message can move only the
    // sender's units on the other clients.
    relay.owner = static_cast<uint8_t>(sender);
    channel_.SendToAll(protocol::Encode(relay));
}

void CChannelBattle::On(const protocol::Effect& effect, int) {
    channel_.SendToAll(protocol::Encode(effect));
}

void CChannelBattle::On(const protocol::UnitSnapshot& snapshot, int sender) {
    const int addressee = snapshot.participant;
    if (!protocol::RecordsInRange(snapshot) || !channel_.Member(addressee)) {
        return;
    }
    protocol::UnitSnapshot forward = snapshot;
    // The field changes its meaning on the way: it arrives naming the addressee and leaves naming
    // the sender. When participant 3 sends a snapshot marked 7, participant 7 receives it marked
    // 3.
    forward.participant = static_cast<uint8_t>(sender);
    channel_.ForwardTo(addressee, protocol::Encode(forward));
}

void CChannelBattle::On(const protocol::Attack& attack, int sender) {
    const auto member = channel_.Member(sender);
    if (!member || !member->units) {
        return;
    }
    CUnit* attacker = member->units->Find(attack.attackingUnit);
    if (attacker == nullptr || !attacker->Exists()) {
        return;
    }
    const int owner = attack.targetOwner;
    const int targetIndex = attack.targetUnit;
    CUnit* target = nullptr;
    if (owner == protocol::kBasesOwner) {
        target = bases_[targetIndex].get();
    } else {
        const auto targetMember = channel_.Member(owner);
        if (!targetMember || !targetMember->units) {
            return;
        }
        target = targetMember->units->Find(targetIndex);
    }
    // Checked before any damage is done: a refused attack is counted, changes nothing and is not
    // announced.
    if (!PlausibleReach(attack.weaponType, attack.attackingUnit, *attacker, owner, targetIndex, *target)) {
        channel_.CountRefusal();
        return;
    }
    int count = 0;
    // A unit naming itself removes itself on the clients; the model keeps its record.
    if (owner != sender || targetIndex != attack.attackingUnit) {
        // Strength and ship count come from the server's record of the attacker; of the factors in
        // the damage, the message supplies only the weapon type.
        const int damage = Damage(attack.weaponType, attacker->Atk(), attacker->Count());
        count = target->TakeHit(damage, attacker->StoredHeading());
    }
    SendUnitCount(owner, targetIndex, count);
}

void CChannelBattle::On(const protocol::CreateUnit& create, int sender) {
    const auto member = channel_.Member(sender);
    if (!member || !member->units) {
        return;
    }
    CUnit* source = member->units->Find(create.sourceUnit);
    if (source == nullptr) {
        return;
    }
    // The source must be found first, but everything about the new unit is judged here, before
    // Create writes to its record.
    if (!PlausibleCreation(*member->units, create)) {
        channel_.CountRefusal();
        return;
    }
    const int newUnit = create.newUnit;
    if (newUnit < protocol::kFirstSearcher) {
        // Small requests are raised to 100 ships. From a source of 300, a request for 50 makes a
        // unit of 100 and leaves 200. From a source of 200 nothing happens, since 100 is not less
        // than 200 - 100; such a request is dropped without being counted as refused.
        const int amount = std::max<int>(create.count, kMinimumSplit);
        if (amount < source->Count() - kSplitReserve) {
            Create(sender, *member, newUnit, amount);
            SendUnitCount(sender, create.sourceUnit, source->ApplyDamage(amount));
        }
    } else if (newUnit < protocol::kFirstMissile) {
        // Takes the requested count as it is, and the source keeps its ships.
        Create(sender, *member, newUnit, create.count);
    } else {
        // The requested count is ignored here: the new unit copies the source's present count, and
        // the source loses nothing.
        Create(sender, *member, newUnit, source->Count());
    }
}

void CChannelBattle::Create(int sender, const BattleMember& member, int unit, int count) {
    // Stops an empty source from producing a unit through the copied count.
    if (count <= 0) {
        return;
    }
    member.units->Find(unit)->Set(count, member.atk, member.def, member.spd);
    channel_.SendToAll(protocol::Encode(protocol::UnitCreated{
        static_cast<uint8_t>(sender), static_cast<uint8_t>(unit), static_cast<uint16_t>(count)}));
}

// Grants scale with the ratio of supplier to target ships. With 15000 supplying 5000 and maxEn
// 1000, the target gets 3000; with a target of 100 ships the result of 150000 is capped at 65535.
// The grant is only sent to the target's owner; neither unit's record changes.
void CChannelBattle::On(const protocol::SupplyRequest& request, int sender) {
    const auto member = channel_.Member(sender);
    if (!member || !member->units) {
        return;
    }
    CUnit* supplier = member->units->Find(request.supplyingUnit);
    const auto target = channel_.Member(request.targetParticipant);
    if (supplier == nullptr || !target || !target->units) {
        return;
    }
    CUnit* targetUnit = target->units->Find(request.targetUnit);
    if (targetUnit == nullptr) {
        return;
    }
    // Read once into a local: another thread may change the unit meanwhile, and the test against
    // zero has to hold for the divisions below.
    const int64_t targetCount = targetUnit->Count();
    if (targetCount <= 0) {
        return;
    }
    const int64_t supplierCount = supplier->Count();
    const auto ammunition = [&](int weaponType) {
        // A type outside the table gets setting 0 and so a grant of 0, rather than an index past
        // the array.
        const int setting = protocol::IsWeaponType(weaponType) ? rules_.weaponSettings[weaponType] : 0;
        return static_cast<uint8_t>(
            std::min<int64_t>(setting * supplierCount / targetCount, kMaxGrantAmmunition));
    };
    // Capped rather than cut to 16 bits, which would hand a large fleet a small wrapped amount.
    const int64_t en = std::min<int64_t>(supplierCount * rules_.maxEn / targetCount, kMaxGrantEn);
    const protocol::SupplyGrant grant{request.targetParticipant, request.targetUnit,
                                      static_cast<uint16_t>(en), ammunition(target->weapon1),
                                      ammunition(target->weapon2)};
    channel_.SendTo(request.targetParticipant, protocol::Encode(grant));
}

void CChannelBattle::MakeFlagship(int participant) {
    const auto member = channel_.Member(participant);
    if (!member || !member->units) {
        return;
    }
    const StartPoint& start = kStartPoints[protocol::TeamOfParticipant(participant)];
    // 65535 is also the largest number the 16-bit count of UnitCreated can carry.
    const int count = member->level >= kBossFleetLevel ? kBossFlagshipShips : kFlagshipShips;
    CUnit& flagship = *member->units->Find(protocol::kFirstFleet);
    flagship.Set(count, member->atk, member->def, member->spd);
    // Destination equals position and the speed factor is 0, so the model rests where the message
    // below shows the unit.
    flagship.SetCourse(start.x, start.y, start.flagshipHeading, start.x, start.y, 0);
    channel_.SendToAll(CreatedWithCourse(participant, protocol::kFirstFleet, count, start.x, start.y,
                                         start.flagshipHeading));
}

void CChannelBattle::SendBasesTo(int participant) {
    for (int team = 0; team < protocol::kBases; ++team) {
        CUnitBase& base = *bases_[team];
        // Destroyed bases and those never set up are left out. The others are sent with their
        // present count, so a late entrant sees the damage already done.
        if (base.Exists()) {
            channel_.SendTo(participant, CreatedWithCourse(protocol::kBasesOwner, team, base.Count(),
                                                           base.CurrentX(), base.CurrentY(), 0));
        }
    }
}

void CChannelBattle::SetUpBases() {
    for (int team = 0; team < protocol::kBases; ++team) {
        if (!TeamPlays(team)) {
            continue;
        }
        const StartPoint& start = kStartPoints[team];
        // Sets the full count whatever is left of the base, which is how an emptied channel gets
        // its bases back. Bases have no atk, def or spd.
        bases_[team]->Set(kBaseShips, 0, 0, 0);
        bases_[team]->SetCourse(start.x, start.y, 0, start.x, start.y, 0);
    }
}

void CChannelBattle::DestroyAll(int participant) {
    const auto member = channel_.Member(participant);
    if (!member || !member->units) {
        return;
    }
    for (int index = 0; index < protocol::kUnitsPerParticipant; ++index) {
        CUnit& unit = *member->units->Find(index);
        if (unit.Exists()) {
            // The damage equals a boss flagship's full strength, so one blow is enough, and
            // clients are told 0 without reading the result.
            unit.ApplyDamage(kDestroyAllDamage);
            SendUnitCount(participant, index, 0);
        }
    }
}

void CChannelBattle::StartWorker() {
    std::lock_guard lock(workerMutex_);
    // A second call while the worker runs returns here and so does not restore the bases in the
    // middle of a battle.
    if (worker_.joinable()) {
        return;
    }
    // Cleared so that the worker can be started again after StopWorker.
    stop_ = false;
    // Set up before the thread starts, so the first entrant already finds the bases.
    if (rules_.fortresses) {
        SetUpBases();
    }
    worker_ = std::thread([this] { WorkerLoop(); });
}

void CChannelBattle::StopWorker() {
    std::thread worker;
    {
        std::lock_guard lock(workerMutex_);
        stop_ = true;
        // The handle is moved out under the lock but joined outside it: the worker needs
        // workerMutex_ to leave its wait, so joining while holding it would deadlock. The member
        // is left empty, so a second call finds nothing to join. The worker itself must not call
        // this.
        worker = std::move(worker_);
    }
    workerWake_.notify_all();
    if (worker.joinable()) {
        worker.join();
    }
}

void CChannelBattle::WorkerLoop() {
    int team = 0;
    std::unique_lock lock(workerMutex_);
    // The wait returns false on a timeout, which means one more pass, and true as soon as stop_ is
    // set, so stopping need not wait out the period. With one team per 500 ms, each of the four
    // teams has its turn every 2 seconds.
    while (!workerWake_.wait_for(lock, kWorkerPeriod, [this] { return stop_; })) {
        // Released during the pass, so StopWorker can set the flag without waiting for the repair
        // and its sends.
        lock.unlock();
        RepairTeam(team);
        team = (team + 1) % protocol::kTeams;
        lock.lock();
    }
}

void CChannelBattle::RepairTeam(int team) {
    // Only observing teams are turned away by name. A team without a name passes, but SetUpBases
    // gives it no base, so it ends at the next check.
    if (!protocol::IsTeam(team) || rules_.teamNames[team].starts_with('*') || !HasMembers()) {
        return;
    }
    CUnitBase& base = *bases_[team];
    if (!base.Exists()) {
        return;
    }
    const int baseX = base.CurrentX();
    const int baseY = base.CurrentY();
    int bestOwner = -1;
    int bestUnit = -1;
    CUnit* bestFleet = nullptr;
    int64_t bestDistanceSquared = 0;
    const int firstPlace = team * protocol::kPlacesPerTeam;
    for (int participant = firstPlace; participant < firstPlace + protocol::kPlacesPerTeam; ++participant) {
        const auto member = channel_.Member(participant);
        // The cap is on the owner's whole fleet total, not on a single fleet, so a boss flagship
        // near full strength gets no repair.
        if (!member || !member->units || member->units->FleetTotal() > kRepairOwnerCap) {
            continue;
        }
        for (int index = protocol::kFirstFleet; index < protocol::kFleets; ++index) {
            CUnit* fleet = member->units->Find(index);
            if (!fleet->Exists()) {
                continue;
            }
            // Wide, since a course may name any 16-bit point.
            const int64_t dx = fleet->CurrentX() - baseX;
            const int64_t dy = fleet->CurrentY() - baseY;
            const int64_t distanceSquared = dx * dx + dy * dy;
            // Compares squares to avoid a root. A fleet 30 and 40 units off has 2500 and
            // qualifies; one exactly 54 off has 2916 and does not. At equal distance the first one
            // found stays chosen, which favours lower participant and unit indexes.
            if (distanceSquared < kRepairRangeSquared &&
                (bestFleet == nullptr || distanceSquared < bestDistanceSquared)) {
                bestOwner = participant;
                bestUnit = index;
                bestFleet = fleet;
                bestDistanceSquared = distanceSquared;
            }
        }
    }
    if (bestFleet != nullptr) {
        // Negative damage adds ships. One pass repairs only the nearest fleet of the team, and
        // everyone is told its new count.
        SendUnitCount(bestOwner, bestUnit, bestFleet->ApplyDamage(-kRepairShips));
    }
}

CUnitBase& CChannelBattle::Base(int team) {
    return *bases_[team];
}

void CChannelBattle::SendUnitCount(int owner, int unit, int count) {
    channel_.SendToAll(protocol::Encode(protocol::UnitCount{
        static_cast<uint8_t>(owner), static_cast<uint8_t>(unit), static_cast<uint16_t>(count)}));
}

// Both kinds of team without a base are excluded here: the unnamed, which do not exist, and the
// observing ones.
bool CChannelBattle::TeamPlays(int team) const {
    const std::string& name = rules_.teamNames[team];
    return !name.empty() && !name.starts_with('*');
}

bool CChannelBattle::HasMembers() const {
    for (int participant = 0; participant < protocol::kParticipants; ++participant) {
        if (channel_.Member(participant)) {
            return true;
        }
    }
    return false;
}

}  // namespace skarn::server
