#include "client/replay/playback.h"

#include <algorithm>
#include <utility>

#include "common/protocol/messages.h"
#include "common/protocol/stream_framer.h"

namespace skarn::client {

namespace replay {

namespace {

namespace protocol = skarn::protocol;

constexpr uint32_t kPercent = 100;

bool IsFleetSlot(int slot) {
    return slot >= 0 && slot < battle::kFleets;
}

}  // namespace

BattleStart StartOf(const Header& header, bool english) {
    BattleStart start;
    start.localIndex = header.localIndex;
    start.channelName = header.channelName;
    for (int team = 0; team < kTeams; ++team) {
        start.teamNames[team] = header.teamNames[team];
    }
    start.maxEn = header.maxEn;
    for (size_t type = 0; type < header.weaponSettings.size() && type < start.weaponTable.size(); ++type) {
        start.weaponTable[type] = header.weaponSettings[type];
    }
    start.weapon1Type = header.build.weapon1;
    start.weapon2Type = header.build.weapon2;
    start.languageEnglish = english;
    start.net = nullptr;
    return start;
}

Playback::Playback(ParsedReplay replay, PlaybackSink& sink, bool english)
    : replay_(std::move(replay)), sink_(sink), english_(english) {}

void Playback::SetSpeedIndex(int index) {
    speedIndex_ = std::clamp(index, 0, static_cast<int>(kSpeedPercents.size()) - 1);
}

void Playback::Restart(BattleState& battle) {
    BattleLock guard(battle.lock);
    battle.Start(StartOf(replay_.header, english_));
    next_ = 0;
    clock_ = 0;
    modelTime_ = 0;
    hundredths_ = 0;
    splitSlot_ = -1;
    battle.BeginUpdate(modelTime_);
    sink_.BattleRestarted();
    sink_.FleetSelected(0);
    ApplyRecordsUpTo(0);
}

void Playback::SeekTo(BattleState& battle, uint32_t time) {
    time = std::min(time, Length());
    if (time < clock_) {
        Restart(battle);
    }
    StepTo(battle, time);
}

void Playback::Advance(BattleState& battle, uint32_t wallMilliseconds) {
    if (paused_ || Ended()) {
        paused_ = paused_ || Ended();
        return;
    }
    const uint64_t scaled =
        uint64_t{wallMilliseconds} * static_cast<uint32_t>(kSpeedPercents[speedIndex_]) + hundredths_;
    hundredths_ = static_cast<uint32_t>(scaled % kPercent);
    const uint64_t target = std::min<uint64_t>(clock_ + scaled / kPercent, Length());
    StepTo(battle, static_cast<uint32_t>(target));
    if (Ended()) {
        paused_ = true;
    }
}

void Playback::StepTo(BattleState& battle, uint32_t time) {
    BattleLock guard(battle.lock);
    // The model runs on a fixed grid of frames, so that its state at a time never depends on how the
    // frames of the wall clock cut the way there.
    while (modelTime_ + kStepMilliseconds <= time) {
        modelTime_ += kStepMilliseconds;
        // As live: what arrived since the last frame is applied, then the frame runs.
        ApplyRecordsUpTo(modelTime_);
        battle.BeginUpdate(modelTime_);
        battle.UpdateUnits();
    }
    clock_ = time;
}

void Playback::ApplyRecordsUpTo(uint32_t time) {
    const std::vector<Record>& records = replay_.records;
    for (; next_ < records.size() && records[next_].time <= time; ++next_) {
        const Record& record = records[next_];
        if (record.direction == Direction::kReceived) {
            if (!IsWholeServerMessage(record.message)) {
                continue;
            }
            sink_.ApplyReceived(record.message.data(), record.message.size());
        } else if (!record.message.empty()) {
            NoteSent(record.message);
        }
    }
}

// The recording player's selection shows only in the orders it sent: a split comes from the selected
// fleet (and the one course that follows is the new fleet's), every other order to a fleet is for it.
void Playback::NoteSent(const Bytes& message) {
    const protocol::ByteSpan bytes(message.data(), message.size());
    int fleet = -1;
    if (message[0] == protocol::CreateUnit::kOpcode) {
        if (const auto created = protocol::Decode<protocol::CreateUnit>(bytes);
            created && IsFleetSlot(created->newUnit)) {
            fleet = created->sourceUnit;
            splitSlot_ = created->newUnit;
        }
    } else if (message[0] == protocol::Course::kOpcode) {
        if (const auto course = protocol::Decode<protocol::Course>(bytes)) {
            fleet = std::exchange(splitSlot_, -1) == course->unit ? -1 : course->unit;
        }
    } else if (message[0] == protocol::Attack::kOpcode) {
        if (const auto attack = protocol::Decode<protocol::Attack>(bytes)) {
            fleet = attack->attackingUnit;
        }
    }
    if (IsFleetSlot(fleet)) {
        sink_.FleetSelected(fleet);
    }
}

// A received record counts only as the whole message that the client's framer would have handed on.
bool IsWholeServerMessage(const Bytes& message) {
    protocol::StreamFramer framer(protocol::Direction::kToClient);
    size_t framed = 0;
    bool whole = false;
    framer.Feed(protocol::ByteSpan(message.data(), message.size()),
                [&](const protocol::FramedMessage& found) {
                    ++framed;
                    whole = found.bytes.size() == message.size();
                });
    return framed == 1 && whole;
}

}  // namespace replay

}  // namespace skarn::client
