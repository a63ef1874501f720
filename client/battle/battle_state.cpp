/*
 * Holds the one battle that the client plays and passes each frame's work on to its participants.
 * Start fills the record and creates the players and bases. After that a frame runs BeginUpdate,
 * then UpdateUnits, during which running effects enter the draw list, and then the Draw methods,
 * with DrawEffects last. Start takes the lock itself, while the frame methods and lookups leave
 * that to their caller.
 */
#include "client/battle/battle_state.h"

#include "client/battle/effect.h"
#include "client/battle/player.h"
#include "client/shell/net_client.h"
#include "common/text/text_table.h"

namespace skarn::client {

namespace {

constexpr char kObservingTeamMark = '*';

// Stands in for the network while no client is set: every message is dropped.
class DiscardingNetClient final : public CNetClient {
protected:
    void Transmit(const uint8_t*, size_t) override {}
};

}  // namespace

// The statics live until the program ends, so the pointers stay valid in every copy of the canvas.
// One batch fills the first three places.
BattleCanvas BattleCanvas::Silent() {
    static NullQuadBatch batch;
    static NullUnitLabels labels;
    static NullShapePainter shapes;
    static NullEffectSounds sounds;
    return {&batch, &batch, &batch, &labels, &shapes, &sounds};
}

BattleState::BattleState() : canvas(BattleCanvas::Silent()) {}

// Defined here because unique_ptr needs the complete CPlayer and CPlayerBase types to delete them,
// and the header only declares them.
BattleState::~BattleState() = default;

bool BattleState::Start(const BattleStart& start) {
    // Checked before the lock is taken and before the first assignment, so a refused start leaves
    // the running battle as it was.
    if (start.localIndex < 0 || start.localIndex >= battle::kParticipants) {
        return false;
    }
    BattleLock guard(lock);
    localIndex = start.localIndex;
    localTeam = localIndex / battle::kPlacesPerTeam;
    channelName = start.channelName;
    teamNames = start.teamNames;
    // A local team whose name begins with '*' plays with sightOn false; an empty name counts as an
    // ordinary team.
    sightOn = teamNames[localTeam].empty() || teamNames[localTeam][0] != kObservingTeamMark;
    maxEn = start.maxEn;
    weaponTable = start.weaponTable;
    weapon1Type = start.weapon1Type;
    weapon2Type = start.weapon2Type;
    languageEnglish = start.languageEnglish;
    net = start.net;
    // The list holds plain pointers to effects embedded in units, so it must be emptied before the
    // players that own those units are destroyed.
    effectDrawList.clear();
    me = nullptr;
    bases.reset();
    for (auto& player : players) {
        player.reset();
    }
    for (int i = 0; i < battle::kParticipants; ++i) {
        if (i == localIndex) {
            auto local = std::make_unique<CPlayerMe>(i);
            // me only points at the object; players owns it. The move hands over ownership without
            // changing the address, so the pointer stays good until the next Start.
            me = local.get();
            players[i] = std::move(local);
        } else {
            players[i] = std::make_unique<CPlayer>(i);
        }
    }
    bases = std::make_unique<CPlayerBase>();
    return true;
}

CPlayer* BattleState::Participant(int index) const {
    if (index >= 0 && index < battle::kParticipants) {
        return players[index].get();
    }
    return index == battle::kBasesOwner ? bases.get() : nullptr;
}

CUnit* BattleState::UnitAt(int participant, int slot) const {
    const CPlayer* player = Participant(participant);
    return player != nullptr ? player->Unit(slot) : nullptr;
}

bool BattleState::InLocalTeam(int participant) const {
    return participant >= 0 && participant < battle::kParticipants &&
           participant / battle::kPlacesPerTeam == localTeam;
}

CNetClient& BattleState::Net() const {
    static DiscardingNetClient discarding;
    // Callers get a usable reference even without a client, so sending code needs no null test.
    return net != nullptr ? *net : discarding;
}

int BattleState::WeaponTable(int type) const {
    return type >= 0 && type < battle::kWeaponTableSize ? weaponTable[type] : 0;
}

void BattleState::BeginUpdate(uint32_t now) {
    frameTime = now;
    // Each active effect adds itself again in CEffect::Follow; without this clearing, effects
    // would be drawn once for every past frame.
    effectDrawList.clear();
}

void BattleState::UpdateUnits() const {
    for (int i = 0; i < battle::kParticipantTable; ++i) {
        if (CPlayer* player = Participant(i)) {
            player->UpdateUnits();
        }
    }
}

void BattleState::PlaceUnitsInView() const {
    for (int i = 0; i < battle::kParticipantTable; ++i) {
        // Going through Participant covers players and bases in one loop and skips entries that
        // are still null before the first Start.
        if (const CPlayer* player = Participant(i)) {
            for (const auto& unit : player->units) {
                if (unit != nullptr) {
                    unit->UpdateScreenPos();
                }
            }
        }
    }
}

void BattleState::DrawUnits() const {
    if (bases != nullptr) {
        bases->DrawUnits();
    }
    for (const auto& player : players) {
        if (player) {
            player->DrawSearchers();
        }
    }
    for (const auto& player : players) {
        if (player) {
            player->DrawUnits();
        }
    }
    for (const auto& player : players) {
        if (player) {
            player->DrawSearchers();
        }
    }
}

void BattleState::DrawLocalSightCircles() const {
    for (int i = 0; i < battle::kParticipants; ++i) {
        if (InLocalTeam(i) && players[i]) {
            players[i]->DrawSightCircles();
        }
    }
    if (bases != nullptr) {
        bases->DrawSightCircles();
    }
}

void BattleState::DrawEffects() const {
    for (CEffect* effect : effectDrawList) {
        effect->Draw();
    }
}

BattleState& Battle() {
    static BattleState battle;
    return battle;
}

std::string FleetLabel(const std::string& name, bool english) {
    return name + skarn::text::kFleetSuffix.Cp932(english ? skarn::text::Language::kEnglish
                                                          : skarn::text::Language::kJapanese);
}

}  // namespace skarn::client
