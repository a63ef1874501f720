#pragma once

#include <functional>
#include <thread>

#include "common/thread/critical_section.h"
#include "engine/graphics/list_base.h"
#include "engine/sound/command_ring.h"

namespace skarn::engine {

// A thread that alone touches one audio facility: it owns the facility's objects and runs the commands
// posted to its ring, in posting order, under its lock.
class AudioWorker {
public:
    struct Behaviour {
        // Runs on the new thread before it reports ready (device set-up).
        std::function<void()> open;
        // Runs one command whose target is still one of the worker's objects.
        std::function<void(const CommandRecord&)> execute;
        // Runs on the thread after the objects have been released (device shut-down).
        std::function<void()> close;
    };

    explicit AudioWorker(int endOpcode) : endOpcode_(endOpcode) {}
    AudioWorker(const AudioWorker&) = delete;
    AudioWorker& operator=(const AudioWorker&) = delete;
    ~AudioWorker() { Stop(); }

    // Creates the thread and returns once it is ready; does nothing while it runs.
    void Start(Behaviour behaviour);
    // Posts the end command and waits for the thread to finish; does nothing when it is not running.
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }

    // Dropped while the worker is not running.
    bool Post(const CommandRecord& record) { return ring_.Post(record); }
    void WaitUntilIdle() { ring_.WaitUntilIdle(); }

    // Adds a newly constructed object to the worker's list, under the worker's lock.
    void Adopt(CListBase* object);
    CCriticalSection& Lock() { return lock_; }
    ResourceList& Objects() { return objects_; }

private:
    void Run(const Behaviour& behaviour);
    bool IsMember(const CListBase* object);

    const int endOpcode_;
    CCriticalSection lock_;
    CommandRing ring_{lock_};
    ResourceList objects_;
    std::thread thread_;
};

}  // namespace skarn::engine
