/*
 * Keeps the members of one channel in a fixed array of places and runs the battle that belongs to
 * it. Join and Depart change the places under lock_ and tell the members; the send functions walk
 * or index the atomic places and pass over empty ones. Join's order matters to the entrant: first
 * the accept message, then the member list, then the bases, and the notice last.
 */
#include "server/lobby/channel.h"

#include <mutex>

#include "common/protocol/index_checks.h"
#include "server/lobby/server_texts.h"
#include "server/log/server_log.h"
#include "server/net/client_comm.h"

namespace skarn::server {
namespace {

// A maximum of 0 is stored as 1. Both RulesOf and the constructor use this, so the battle and the
// accept message agree on the value.
int StoredMaxEn(uint16_t maxEn) {
    return maxEn == 0 ? 1 : maxEn;
}

}  // namespace

BattleRules RulesOf(const protocol::CreateChannel& message) {
    BattleRules rules;
    rules.teamNames = message.teams;
    rules.maxEn = StoredMaxEn(message.maxEn);
    for (int type = 0; type < protocol::kWeaponTypes; ++type) {
        rules.weaponSettings[type] = message.weaponSettings[type];
    }
    rules.fortresses = message.HasBases();
    return rules;
}

CChannel::CChannel(int index, const protocol::CreateChannel& message, ServerCounters& counters)
    : index_(index),
      name_(message.name),
      teamNames_(message.teams),
      password_(message.password),
      maxEn_(StoredMaxEn(message.maxEn)),
      weaponSettings_(message.weaponSettings),
      options_(message.options),
      counters_(counters),
      battle_(*this, RulesOf(message)) {
    // Started in the body, when every member is built, because the battle has been handed this
    // channel.
    battle_.StartWorker();
}

CChannel::~CChannel() {
    // The worker has to end while the channel's members still exist.
    battle_.StopWorker();
}

// The teams are read one after another without the lock, so an entry or exit in between may or may
// not be counted.
int CChannel::ParticipantCount() const {
    int count = 0;
    for (int team = 0; team < protocol::kTeams; ++team) {
        count += TeamCount(team);
    }
    return count;
}

CClientComm* CChannel::Participant(int place) const {
    if (!protocol::IsParticipantIndex(place)) {
        return nullptr;
    }
    // Pairs with the release store in Join: a thread that sees the pointer also sees what was
    // written to the connection before it was stored.
    return participants_[place].load(std::memory_order_acquire);
}

protocol::ChannelInfo CChannel::Info() const {
    // The index goes out counted from 0, unlike the number in the status snapshot.
    return {.channel = static_cast<uint8_t>(index_), .name = name_, .teams = teamNames_};
}

int CChannel::Join(CClientComm& connection, int team, const std::string& password) {
    if (password != password_) {
        // A wrong password and a full team both give -1, so the caller cannot tell them apart.
        return -1;
    }
    std::lock_guard lock(lock_);
    // Each team owns a block of kPlacesPerTeam places: team 0 starts at 0 and team 1 at
    // kPlacesPerTeam. The first free place in the block is taken. The team must be below kTeams,
    // as it also indexes the counts and names.
    int place = team * protocol::kPlacesPerTeam;
    const int end = place + protocol::kPlacesPerTeam;
    while (place < end && Participant(place) != nullptr) {
        ++place;
    }
    if (place == end) {
        return -1;
    }
    participants_[place].store(&connection, std::memory_order_release);
    teamCounts_[team].fetch_add(1, std::memory_order_acq_rel);

    {
        // The entrant stays on the lobby's list until the entry is done, but nothing of the lobby may
        // follow the battle start on its socket: the lobby's broadcasts look at its state under its
        // send lock (CLobby::Broadcast).
        std::lock_guard sendLock(connection);
        connection.channel = index_;
        connection.SendMessage(protocol::EnterAccepted{.participant = static_cast<uint8_t>(place),
                                                       .channelName = name_,
                                                       .teams = teamNames_,
                                                       .maxEn = static_cast<uint16_t>(maxEn_),
                                                       .weaponSettings = weaponSettings_});
    }
    const auto memberInfo = [](int index, CClientComm& member) {
        return protocol::MemberInfo{.index = static_cast<uint8_t>(index),
                                    .name = member.Name(),
                                    .atk = static_cast<uint8_t>(member.atk.load()),
                                    .def = static_cast<uint8_t>(member.def.load()),
                                    .spd = static_cast<uint8_t>(member.spd.load()),
                                    .weapon1 = static_cast<uint8_t>(member.weapon1.load()),
                                    .weapon2 = static_cast<uint8_t>(member.weapon2.load())};
    };
    const protocol::Bytes entrant = protocol::Encode(memberInfo(place, connection));
    // The entrant already holds its place, so it is among the receivers.
    SendToAll(entrant);
    for (int index = 0; index < protocol::kParticipants; ++index) {
        if (CClientComm* member = Participant(index)) {
            connection.SendMessage(memberInfo(index, *member));
        }
    }
    battle_.SendBasesTo(place);
    // Whether a team observes is decided by its name; an observer gets no flagship.
    if (!IsObservingTeam(teamNames_[team])) {
        battle_.MakeFlagship(place);
    }
    SendNotice(FormatString(text::kEnteredChannelNotice.c_str(), connection.Name().c_str(),
                            teamNames_[team].c_str()));
    return place;
}

void CChannel::Depart(int participant) {
    CClientComm* leaver = Participant(participant);
    // An empty or invalid place ends the call here, so departing twice neither lowers the team
    // count again nor repeats the notice.
    if (leaver == nullptr) {
        return;
    }
    {
        std::lock_guard lock(lock_);
        // Sent while the place is still filled, so the leaver receives it too; the notice below
        // goes only to those who remain. The leaver's name is read after its place is cleared, so
        // the connection must outlive this call.
        SendToAll(protocol::Encode(protocol::MemberLeft{.index = static_cast<uint8_t>(participant)}));
        teamCounts_[protocol::TeamOfParticipant(participant)].fetch_sub(1, std::memory_order_acq_rel);
        participants_[participant].store(nullptr, std::memory_order_release);
        SendNotice(FormatString(text::kLeftChannelNotice.c_str(), leaver->Name().c_str()));
    }
    // The last one out sets the bases up again for the next entrants: with two members, the first
    // exit leaves a count of 1 and changes nothing, the second reaches 0.
    if (ParticipantCount() == 0 && HasBases()) {
        battle_.SetUpBases();
    }
}

void CChannel::SendNotice(const std::string& text) {
    for (int index = 0; index < protocol::kParticipants; ++index) {
        if (CClientComm* member = Participant(index)) {
            // The sender field holds the receiver's own index, so the message differs for each
            // member and cannot be encoded once as in SendToAll.
            member->SendMessage(protocol::ChatLine{.sender = static_cast<uint8_t>(index),
                                                   .kind = protocol::kChatLineServerMessage,
                                                   .name = {},
                                                   .text = text});
        }
    }
}

std::optional<BattleMember> CChannel::Member(int participant) const {
    CClientComm* member = Participant(participant);
    if (member == nullptr) {
        return std::nullopt;
    }
    // units points into the connection, so the result must not be kept longer than the connection
    // lives.
    return BattleMember{.units = &member->Units(),
                        .atk = member->atk,
                        .def = member->def,
                        .spd = member->spd,
                        .weapon1 = member->weapon1,
                        .weapon2 = member->weapon2,
                        .level = member->level};
}

// Takes no lock of its own, since Join and Depart call it while holding lock_.
void CChannel::SendToAll(std::span<const uint8_t> bytes) {
    for (int index = 0; index < protocol::kParticipants; ++index) {
        if (CClientComm* member = Participant(index)) {
            member->Relay(bytes);
        }
    }
}

void CChannel::CountRefusal() {
    // Appears on the metrics page as skarn_refused_total with the reason invalid.
    ServerCounters::Add(counters_.refusedInvalid);
}

void CChannel::SendTo(int participant, std::span<const uint8_t> bytes) {
    // Bytes for a place that has become empty are dropped without an error.
    if (CClientComm* member = Participant(participant)) {
        member->Relay(bytes);
    }
}

void CChannel::ForwardTo(int participant, std::span<const uint8_t> bytes) {
    // A snapshot answers a newcomer's introduction; let through before the entry has sent the
    // newcomer its member list, the newcomer's introduction of the sender would reset its units.
    std::lock_guard lock(lock_);
    // Join holds the same lock from choosing the place to its final notice, so this send waits
    // until a running entry is complete.
    SendTo(participant, bytes);
}

}  // namespace skarn::server
