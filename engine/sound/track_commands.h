#pragma once

#include <string>

#include "engine/sound/audio_worker.h"
#include "engine/sound/command_ring.h"

namespace skarn::engine {

// The commands that effects and music share; each worker numbers them its own way.
struct TrackOpcodes {
    int load = 0;
    int release = 0;
    int play = 0;
    int stop = 0;
    int togglePause = 0;
    int setVolume = 0;
};

// Runs a shared command on its track, loading through Load; false when the opcode is none of them.
template <class Track, bool (Track::*Load)(const char*)>
bool RunTrackCommand(const TrackOpcodes& opcodes, const CommandRecord& record) {
    auto* track = static_cast<Track*>(record.target);
    if (record.opcode == opcodes.load) {
        (track->*Load)(std::string(record.Path()).c_str());
    } else if (record.opcode == opcodes.release) {
        track->Release();
    } else if (record.opcode == opcodes.play) {
        track->Play(record.Int());
    } else if (record.opcode == opcodes.stop) {
        track->Stop();
    } else if (record.opcode == opcodes.togglePause) {
        track->TogglePause();
    } else if (record.opcode == opcodes.setVolume) {
        track->SetVolume(record.Float());
    } else {
        return false;
    }
    return true;
}

// Hands a command to the worker; a command for no track is dropped.
inline void PostTrackCommand(AudioWorker& worker, const CommandRecord& record) {
    if (record.target != nullptr) {
        worker.Post(record);
    }
}

}  // namespace skarn::engine
