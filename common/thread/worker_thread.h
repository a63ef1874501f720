#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace skarn {

// A thread that runs a body until asked to quit; the body polls QuitRequested. Destruction asks the
// thread to quit and joins it.
class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    ~WorkerThread() { Stop(); }

    // Starts body on a new thread; false when a thread is already running.
    bool Start(std::function<void(const WorkerThread&)> body);
    void RequestQuit() { quit_.store(true, std::memory_order_release); }
    bool QuitRequested() const { return quit_.load(std::memory_order_acquire); }
    // Requests quit and waits for the thread; does nothing when none runs. Never call from the body.
    void Stop();
    bool Running() const { return thread_.joinable(); }

private:
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

}  // namespace skarn
