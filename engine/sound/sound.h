#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/list_base.h"

struct Mix_Chunk;

namespace skarn::engine {

// A sound effect decoded into memory once and played as one voice on a mixer channel of its own, so that
// playing it again restarts it and it never overlaps itself. Any thread creates, plays and releases it
// through the posting wrappers, which return at once; the operations run on the sound worker, which alone
// touches the audio device. Failures leave the object unloaded and every later command does nothing.
class CSound : public CListBase {
public:
    // Opens the audio device on a new worker thread and returns once it is ready; without a device the
    // error box is shown once and every later load fails quietly. Main thread.
    static void StartWorker();
    // Ends the worker after the commands posted before, releasing the sounds it still holds.
    static void StopWorker();
    // Waits until every command posted so far has run.
    static void WaitUntilIdle();
    // How many sounds the worker holds (created and not yet released).
    static int ObjectCount();

    // Returns a new, not yet loaded sound at once and posts its load; paths resolve against the program's
    // folder.
    static CSound* Load(const char* path);
    // Each ignores a null sound.
    static void PostRelease(CSound* sound);
    static void PostPlay(CSound* sound, int loop);
    static void PostStop(CSound* sound);
    static void PostTogglePause(CSound* sound);
    static void PostSetVolume(CSound* sound, float percent);
    static void PostSetPan(CSound* sound, float position);

    // The operations behind the commands, run on the sound worker.
    virtual bool LoadWave(const char* path);
    virtual void Play(int loop);
    virtual void Stop();
    // Any thread: whether the voice is sounding now (not while paused or after a single play ended).
    virtual bool IsPlaying();
    virtual void TogglePause();
    // Percent 0..100 of full volume, as an attenuation.
    virtual void SetVolume(float percent);
    // -100 (left) .. 100 (right).
    virtual void SetPan(float position);

    bool IsLoaded() const { return loaded_; }

private:
    CSound();
    ~CSound() override;

    void Unload();
    void ApplyPan();

    std::vector<uint8_t> samples_;
    Mix_Chunk* chunk_ = nullptr;
    int channel_ = -1;
    int panAttenuation_ = 0;
    bool loaded_ = false;
    bool playing_ = false;
    bool loop_ = false;
    bool paused_ = false;
};

}  // namespace skarn::engine
