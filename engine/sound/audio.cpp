#include "engine/sound/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <mutex>

#include "engine/app/application.h"
#include "engine/app/platform.h"
#include "engine/sound/attenuation.h"
#include "engine/sound/audio_worker.h"
#include "engine/sound/track_commands.h"

namespace skarn::engine {

namespace {

// Command numbers of the music worker.
enum MusicOpcode {
    kLoad = 0,
    kRelease = 1,
    kPlay = 2,
    kStop = 4,
    kTogglePause = 5,
    kSetVolume = 7,
    kEndWorker = 9,
};

// The window message through which the end of a track reaches the main thread.
constexpr uint32_t kMusicEventMessage = WindowMessage::kUser + 1;

AudioWorker& Worker() {
    static AudioWorker worker(kEndWorker);
    return worker;
}

// The track that has the mixer's one music stream; under the worker's lock.
CAudio* streamOwner = nullptr;
// Set by the mixer's audio thread when the stream ends, taken by the main thread.
std::atomic<bool> streamEnded = false;
skarn::engine::CallbackHandle musicEventHandler = 0;

// Runs on the mixer's audio thread with the mixer locked: only hands the news on.
void OnStreamFinished() {
    streamEnded.store(true, std::memory_order_release);
    skarn::engine::PostWindowMessage(kMusicEventMessage, 0, 0);
}

void OpenHook() {
    Mix_HookMusicFinished(OnStreamFinished);
}

void CloseHook() {
    Mix_HookMusicFinished(nullptr);
    // SDL keeps per-thread error text that only it frees, for threads it did not start.
    SDL_TLSCleanup();
}

constexpr TrackOpcodes kMusicOpcodes{kLoad, kRelease, kPlay, kStop, kTogglePause, kSetVolume};

// Rate and balance have no counterpart on the mixer's music stream, so only the shared commands run.
void Execute(const CommandRecord& record) {
    RunTrackCommand<CAudio, &CAudio::LoadFile>(kMusicOpcodes, record);
}

void Post(const CommandRecord& record) {
    PostTrackCommand(Worker(), record);
}

}  // namespace

void CAudio::StartWorker() {
    if (Worker().IsRunning()) {
        return;
    }
    musicEventHandler = skarn::engine::AddMessageHandler(kMusicEventMessage, [](uintptr_t, intptr_t) {
        OnGraphEvent();
        return true;
    });
    Worker().Start({OpenHook, Execute, CloseHook});
}

void CAudio::StopWorker() {
    Worker().Stop();
    skarn::engine::RemoveMessageHandler(musicEventHandler);
    musicEventHandler = 0;
}

void CAudio::WaitUntilIdle() {
    Worker().WaitUntilIdle();
}

CAudio* CAudio::Load(const char* path) {
    auto* music = new CAudio();
    Post(CommandRecord::WithPath(kLoad, music, path != nullptr ? path : ""));
    return music;
}

void CAudio::PostRelease(CAudio* music) {
    Post(CommandRecord::WithInt(kRelease, music, 0));
}

void CAudio::PostPlay(CAudio* music, int loop) {
    Post(CommandRecord::WithInt(kPlay, music, loop));
}

void CAudio::PostStop(CAudio* music) {
    Post(CommandRecord::WithInt(kStop, music, 0));
}

void CAudio::PostTogglePause(CAudio* music) {
    Post(CommandRecord::WithInt(kTogglePause, music, 0));
}

void CAudio::PostSetVolume(CAudio* music, float percent) {
    Post(CommandRecord::WithFloat(kSetVolume, music, percent));
}

void CAudio::OnGraphEvent() {
    std::lock_guard guard(Worker().Lock());
    if (!streamEnded.exchange(false, std::memory_order_acquire)) {
        return;
    }
    // The stream also reports halts; only a track still marked playing whose stream is idle has ended.
    CAudio* owner = streamOwner;
    if (owner == nullptr || !owner->playing_ || Mix_PlayingMusic() != 0) {
        return;
    }
    if (owner->loop_) {
        owner->StartStream();
    } else {
        owner->Stop();
    }
}

CAudio::CAudio() : mixerVolume_(MIX_MAX_VOLUME) {
    Worker().Adopt(this);
}

CAudio::~CAudio() {
    std::lock_guard guard(Worker().Lock());
    Unload();
}

void CAudio::Unload() {
    if (streamOwner == this) {
        Mix_HaltMusic();
        streamOwner = nullptr;
    }
    if (music_ != nullptr) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    loaded_ = playing_ = loop_ = paused_ = false;
}

bool CAudio::LoadFile(const char* path) {
    Unload();
    int rate = 0;
    uint16_t format = 0;
    int channels = 0;
    if (path == nullptr || *path == '\0' || Mix_QuerySpec(&rate, &format, &channels) == 0) {
        return false;
    }
    CApplication::SetDirectoryToProgram();
    music_ = Mix_LoadMUS(path);
    loaded_ = music_ != nullptr;
    return loaded_;
}

void CAudio::Play(int loop) {
    if (!loaded_) {
        return;
    }
    Stop();
    if (streamOwner != nullptr && streamOwner != this) {
        streamOwner->playing_ = streamOwner->loop_ = streamOwner->paused_ = false;
    }
    streamOwner = this;
    StartStream();
    loop_ = loop != 0;
}

// Plays the track once from its beginning; looping is done by the main thread at each end.
void CAudio::StartStream() {
    Mix_VolumeMusic(mixerVolume_);
    playing_ = Mix_PlayMusic(music_, 1) == 0;
    paused_ = false;
}

void CAudio::Stop() {
    if (!loaded_ || !playing_) {
        return;
    }
    playing_ = loop_ = paused_ = false;
    if (streamOwner == this) {
        Mix_HaltMusic();
    }
}

bool CAudio::IsPlaying() {
    std::lock_guard guard(Worker().Lock());
    return loaded_ && playing_ && !paused_ && streamOwner == this && Mix_PlayingMusic() != 0;
}

void CAudio::TogglePause() {
    if (!playing_ || streamOwner != this) {
        return;
    }
    if (paused_) {
        Mix_ResumeMusic();
    } else {
        Mix_PauseMusic();
    }
    paused_ = !paused_;
}

void CAudio::SetVolume(float percent) {
    if (!loaded_) {
        return;
    }
    const float gain = AttenuationToGain(VolumeToAttenuation(percent));
    mixerVolume_ = static_cast<int>(std::lround(gain * MIX_MAX_VOLUME));
    if (streamOwner == this) {
        Mix_VolumeMusic(mixerVolume_);
    }
}

}  // namespace skarn::engine
