#pragma once

#include "engine/graphics/list_base.h"

// SDL_mixer's music type.
struct _Mix_Music;

namespace skarn::engine {

// A music track streamed from a file (the client's come from "bgm/"). Any thread creates, plays and
// releases it through the posting wrappers, which return at once; the operations run on the music worker.
// When a track ends, the main thread's pump restarts it from the beginning if it was played with the loop
// flag, and stops and rewinds it otherwise. Failures leave the object unloaded and silent. The mixer has
// one music stream: playing a track takes the stream from the track that had it.
class CAudio : public CListBase {
public:
    // Starts the music worker, which plays through the device that the sound worker opened. Main thread.
    static void StartWorker();
    static void StopWorker();
    // Waits until every command posted so far has run.
    static void WaitUntilIdle();

    static CAudio* Load(const char* path);
    // Each ignores a null track.
    static void PostRelease(CAudio* music);
    static void PostPlay(CAudio* music, int loop);
    static void PostStop(CAudio* music);
    static void PostTogglePause(CAudio* music);
    static void PostSetVolume(CAudio* music, float percent);

    // Main thread, when a track has reached its end: restarts or stops the track that had the stream.
    static void OnGraphEvent();

    // The operations behind the commands, run on the music worker.
    virtual bool LoadFile(const char* path);
    virtual void Play(int loop);
    virtual void Stop();
    // Any thread: whether the track is sounding now.
    virtual bool IsPlaying();
    virtual void TogglePause();
    virtual void SetVolume(float percent);

    bool IsLoaded() const { return loaded_; }

private:
    CAudio();
    ~CAudio() override;

    void Unload();
    void StartStream();

    _Mix_Music* music_ = nullptr;
    int mixerVolume_ = 0;
    bool loaded_ = false;
    bool playing_ = false;
    bool loop_ = false;
    bool paused_ = false;
};

}  // namespace skarn::engine
