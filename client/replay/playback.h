#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "client/battle/battle_state.h"
#include "client/replay/replay_format.h"

namespace skarn::client {

namespace replay {

// The model moves in steps of one frame of a live battle, whatever the speed, so that a replay at
// 8 x or a seek ends where the live battle was.
inline constexpr uint32_t kStepMilliseconds = 16;
inline constexpr std::array<int, 5> kSpeedPercents = {50, 100, 200, 400, 800};
inline constexpr int kNormalSpeed = 1;

// What playback drives: the battle scene's model and its panels.
class PlaybackSink {
public:
    virtual ~PlaybackSink() = default;
    // The battle model was started anew; whatever the scene shows of the earlier run goes.
    virtual void BattleRestarted() = 0;
    virtual void ApplyReceived(const uint8_t* message, size_t length) = 0;
    // The fleet the recording player last gave an order to.
    virtual void FleetSelected(int fleet) = 0;
};

// Exactly one whole server-to-client message, as the client's framer hands them to the scenes.
bool IsWholeServerMessage(const Bytes& message);

// The battle start that a replay's header describes, with nothing to send through.
BattleStart StartOf(const Header& header, bool english);

// Plays a replay's received messages into the battle model at their recorded times: a clock that
// runs at a chosen speed, pauses, and seeks (backwards by starting again from the beginning).
class Playback {
public:
    Playback(ParsedReplay replay, PlaybackSink& sink, bool english);

    // Starts the battle again at time 0.
    void Restart(BattleState& battle);
    // Moves the model to a time; one before the present starts again from the beginning.
    void SeekTo(BattleState& battle, uint32_t time);
    // One frame of wall-clock time at the chosen speed, unless paused; the end pauses.
    void Advance(BattleState& battle, uint32_t wallMilliseconds);

    uint32_t Clock() const { return clock_; }
    // The last record's time, on the model's grid.
    uint32_t Length() const {
        return (replay::Length(replay_) + kStepMilliseconds - 1) / kStepMilliseconds * kStepMilliseconds;
    }
    bool Ended() const { return clock_ >= Length(); }
    bool Paused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }
    int SpeedIndex() const { return speedIndex_; }
    void SetSpeedIndex(int index);
    const ParsedReplay& Replay() const { return replay_; }

private:
    void StepTo(BattleState& battle, uint32_t time);
    void ApplyRecordsUpTo(uint32_t time);
    void NoteSent(const Bytes& message);

    ParsedReplay replay_;
    PlaybackSink& sink_;
    bool english_;
    size_t next_ = 0;
    uint32_t clock_ = 0;
    uint32_t modelTime_ = 0;   // the last frame the model ran, a whole number of steps
    uint32_t hundredths_ = 0;  // of a millisecond, carried between frames at 0.5 x
    int speedIndex_ = kNormalSpeed;
    bool paused_ = false;
    int splitSlot_ = -1;  // the fleet slot the last split asked for
};

}  // namespace replay

}  // namespace skarn::client
