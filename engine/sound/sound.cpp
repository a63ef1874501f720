/*
 * Plays sound effects on SDL_mixer channels, with a worker thread that owns the device and the
 * sound objects. The static functions post commands to the ring; the worker hands them to Execute,
 * which calls the matching method on the target. A loaded sound keeps its converted samples, a
 * chunk that points at them and a mixer channel of its own. The device flag, the channel table and
 * the objects are shared state, so queries from other threads take the worker's lock. StartWorker
 * has to come first, because posts are dropped while the ring is closed.
 */
#include "engine/sound/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "common/text/text_table.h"
#include "engine/app/application.h"
#include "engine/sound/attenuation.h"
#include "engine/sound/audio_worker.h"
#include "engine/sound/sample_conversion.h"
#include "engine/sound/track_commands.h"

namespace skarn::engine {

namespace {

// Command numbers of the sound worker.
enum SoundOpcode {
    kLoadWave = 0,
    kRelease = 2,
    kPlay = 3,
    kStop = 5,
    kTogglePause = 6,
    kSetVolume = 7,
    kSetPan = 8,
    kEndWorker = 18,
};

// The device format: 16-bit stereo at 44.1 kHz.
constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
// At 44.1 kHz, 1024 sample frames last about 23 ms, which adds to the delay before a sound is
// heard.
constexpr int kDeviceChunkSamples = 1024;
constexpr int kChannelGrowth = 8;
constexpr int kMaxPanGain = 255;
constexpr size_t kReadBlockBytes = 65536;

AudioWorker& Worker() {
    static AudioWorker worker(kEndWorker);
    return worker;
}

// Written by the worker before it reports ready and when it ends.
bool deviceOpen = false;
// Why the device did not open, as SDL tells it; read by the starting thread once the worker is ready.
std::string deviceError;

// Mixer channels, one per loaded sound; grown as sounds are loaded. Under the worker's lock.
std::vector<bool> channelTaken;

// Hands out the lowest free channel and grows the mixer when none is left. With 8 channels all
// taken it returns 8 and raises the count to 16, so the next seven loads need no further growth.
int TakeChannel() {
    for (size_t channel = 0; channel < channelTaken.size(); ++channel) {
        if (!channelTaken[channel]) {
            channelTaken[channel] = true;
            return static_cast<int>(channel);
        }
    }
    const int channel = static_cast<int>(channelTaken.size());
    channelTaken.resize(channelTaken.size() + kChannelGrowth, false);
    Mix_AllocateChannels(static_cast<int>(channelTaken.size()));
    channelTaken[static_cast<size_t>(channel)] = true;
    return channel;
}

void GiveBackChannel(int channel) {
    // A sound that holds no channel passes -1, which is ignored.
    if (channel >= 0 && static_cast<size_t>(channel) < channelTaken.size()) {
        channelTaken[static_cast<size_t>(channel)] = false;
    }
}

void OpenDevice() {
    deviceOpen =
        SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
        Mix_OpenAudioDevice(kDeviceRate, AUDIO_S16LSB, kDeviceChannels, kDeviceChunkSamples, nullptr, 0) == 0;
    if (!deviceOpen) {
        // Copied on this thread because SDL keeps its error text per thread; the starting thread
        // could not read it.
        deviceError = SDL_GetError();
        return;
    }
    // Compressed music formats are optional: what fails to initialise simply does not load.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC);
    // An argument of -1 leaves the channels as they are and returns their number.
    channelTaken.assign(static_cast<size_t>(Mix_AllocateChannels(-1)), false);
}

// Runs after the worker has released its objects, so their chunks are freed while the mixer is
// still open.
void CloseDevice() {
    if (deviceOpen) {
        Mix_CloseAudio();
        Mix_Quit();
    }
    channelTaken.clear();
    deviceOpen = false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // SDL keeps per-thread error text that only it frees, for threads it did not start.
    SDL_TLSCleanup();
}

// Empty when the path is not a readable file.
std::vector<uint8_t> ReadWholeFile(const char* path) {
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return bytes;
    }
    uint8_t block[kReadBlockBytes];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        bytes.insert(bytes.end(), block, block + got);
    }
    // A read error discards what was read so far, so a partial file is not taken for a whole one.
    if (std::ferror(file) != 0) {
        bytes.clear();
    }
    std::fclose(file);
    return bytes;
}

constexpr TrackOpcodes kSoundOpcodes{kLoadWave, kRelease, kPlay, kStop, kTogglePause, kSetVolume};

// The pack loader and the effect selectors are not offered.
void Execute(const CommandRecord& record) {
    // Pan is not among the shared track commands, so it is handled once RunTrackCommand has
    // returned false. The cast relies on the worker's list holding nothing but CSound objects.
    if (!RunTrackCommand<CSound, &CSound::LoadWave>(kSoundOpcodes, record) && record.opcode == kSetPan) {
        static_cast<CSound*>(record.target)->SetPan(record.Float());
    }
}

void Post(const CommandRecord& record) {
    PostTrackCommand(Worker(), record);
}

}  // namespace

void CSound::StartWorker() {
    // Returning here also keeps a second call from repeating the warning about a failed device.
    if (Worker().IsRunning()) {
        return;
    }
    Worker().Start({OpenDevice, Execute, CloseDevice});
    // Start returns after OpenDevice has finished, so the flag and the error text are settled by
    // now.
    if (!deviceOpen) {
        // The game plays on without sound; a warning, not a box that stops the player.
        std::fprintf(stderr, skarn::text::kAudioDeviceFailed.Utf8().data(), deviceError.c_str());
        std::fputc('\n', stderr);
    }
}

void CSound::StopWorker() {
    Worker().Stop();
}

void CSound::WaitUntilIdle() {
    Worker().WaitUntilIdle();
}

int CSound::ObjectCount() {
    // The count includes sounds whose load failed or is still pending, since they join the list on
    // construction.
    std::lock_guard guard(Worker().Lock());
    return Worker().Objects().GetCount();
}

CSound* CSound::Load(const char* path) {
    auto* sound = new CSound();
    // The path is copied into the record, so the caller's string may go at once. Commands posted
    // for this sound afterwards run after the load. A null path is sent as an empty one, which
    // LoadWave refuses.
    Post(CommandRecord::WithPath(kLoadWave, sound, path != nullptr ? path : ""));
    return sound;
}

void CSound::PostRelease(CSound* sound) {
    Post(CommandRecord::WithInt(kRelease, sound, 0));
}

void CSound::PostPlay(CSound* sound, int loop) {
    Post(CommandRecord::WithInt(kPlay, sound, loop));
}

void CSound::PostStop(CSound* sound) {
    Post(CommandRecord::WithInt(kStop, sound, 0));
}

void CSound::PostTogglePause(CSound* sound) {
    Post(CommandRecord::WithInt(kTogglePause, sound, 0));
}

void CSound::PostSetVolume(CSound* sound, float percent) {
    Post(CommandRecord::WithFloat(kSetVolume, sound, percent));
}

void CSound::PostSetPan(CSound* sound, float position) {
    Post(CommandRecord::WithFloat(kSetPan, sound, position));
}

CSound::CSound() {
    // Has to happen before the load command is posted, as the worker skips targets that are not in
    // its list.
    Worker().Adopt(this);
}

CSound::~CSound() {
    std::lock_guard guard(Worker().Lock());
    Unload();
}

void CSound::Unload() {
    if (chunk_ != nullptr) {
        // The order matters: the channel stops before its chunk is freed, and the samples go last
        // because the chunk points into them.
        Mix_HaltChannel(channel_);
        Mix_FreeChunk(chunk_);
        chunk_ = nullptr;
    }
    GiveBackChannel(channel_);
    channel_ = -1;
    samples_.clear();
    loaded_ = playing_ = loop_ = paused_ = false;
}

bool CSound::LoadWave(const char* path) {
    // Loading again replaces the old sound, and a failed load leaves the object empty rather than
    // with its former contents.
    Unload();
    if (!deviceOpen || path == nullptr || *path == '\0') {
        return false;
    }
    // Comes before the file is opened, because a relative path is resolved against the current
    // directory.
    CApplication::SetDirectoryToProgram();
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    const std::optional<WaveFile> wave = ParseWave(bytes);
    if (!wave) {
        return false;
    }
    DeviceFormat device;
    if (Mix_QuerySpec(&device.samplesPerSecond, &device.sampleFormat, &device.channels) == 0) {
        return false;
    }
    std::optional<std::vector<uint8_t>> samples = ConvertToDevice(*wave, device);
    if (!samples) {
        return false;
    }
    // Stored in the member first, since Mix_QuickLoad_RAW keeps a pointer to the buffer instead of
    // copying it.
    samples_ = std::move(*samples);
    chunk_ = Mix_QuickLoad_RAW(samples_.data(), static_cast<Uint32>(samples_.size()));
    if (chunk_ == nullptr) {
        samples_.clear();
        return false;
    }
    // Taken after the last step that can fail, so a failed load holds no channel.
    channel_ = TakeChannel();
    loaded_ = true;
    // A reused channel still has the volume of its previous sound. Both setters return early on an
    // unloaded sound, so loaded_ is set before them.
    SetVolume(100.0f);
    SetPan(0.0f);
    return true;
}

void CSound::Play(int loop) {
    if (!loaded_) {
        return;
    }
    // Playing a sound that is already running restarts it from the beginning and clears a pause.
    Stop();
    // Halting a channel drops its pan, so it is set again before each start.
    ApplyPan();
    // The mixer counts repeats: -1 loops without end and 0 plays once.
    if (Mix_PlayChannel(channel_, chunk_, loop != 0 ? -1 : 0) < 0) {
        return;
    }
    playing_ = true;
    loop_ = loop != 0;
}

void CSound::Stop() {
    // playing_ stays set when a sound runs out by itself; IsPlaying asks the mixer for that
    // reason.
    if (!loaded_ || !playing_) {
        return;
    }
    Mix_HaltChannel(channel_);
    playing_ = loop_ = paused_ = false;
}

bool CSound::IsPlaying() {
    std::lock_guard guard(Worker().Lock());
    // Mix_Playing also reports a paused channel as playing, so the pause flag is tested
    // separately.
    return loaded_ && playing_ && !paused_ && Mix_Playing(channel_) != 0;
}

void CSound::TogglePause() {
    if (!playing_) {
        return;
    }
    if (paused_) {
        Mix_Resume(channel_);
    } else {
        Mix_Pause(channel_);
    }
    paused_ = !paused_;
}

void CSound::SetVolume(float percent) {
    if (!loaded_) {
        return;
    }
    // For example, 50 percent gives about -2500, a gain of 0.056 and a mixer volume of 7 out of
    // 128.
    const float gain = AttenuationToGain(VolumeToAttenuation(percent));
    Mix_Volume(channel_, static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
}

void CSound::SetPan(float position) {
    if (!loaded_) {
        return;
    }
    // Kept in the member so that Play can apply it again.
    panAttenuation_ = PanToAttenuation(position);
    ApplyPan();
}

void CSound::ApplyPan() {
    // A position of 50 gives about 2500: the left ear gets 0.056 * 255, rounded to 14, and the
    // right ear the full 255.
    const StereoGain gain = PanToStereoGain(panAttenuation_);
    Mix_SetPanning(channel_, static_cast<Uint8>(std::lround(gain.left * kMaxPanGain)),
                   static_cast<Uint8>(std::lround(gain.right * kMaxPanGain)));
}

}  // namespace skarn::engine
