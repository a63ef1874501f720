/*
 * Runs CNetClient::ReceiveOnce over and over on one background thread, behind a start gate and a
 * quit flag read between passes. CreateNetworkThread starts the thread at the closed gate,
 * ResumeNetworkThread opens it for good, and StopNetworkThread ends the loop and joins.
 */
#include "client/shell/network_thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "client/shell/net_client.h"

namespace skarn::client {

namespace {

std::atomic<uint8_t> networkThreadQuit{0};
// The default id matches no running thread, so OnFrameThread is false until MarkFrameThread has
// run.
std::atomic<std::thread::id> frameThread{};
std::atomic<uint64_t> frameThreadNetworkWaits{0};

struct NetworkThread {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable resumed;
    bool running = false;
};

NetworkThread& TheNetworkThread() {
    static NetworkThread networkThread;
    return networkThread;
}

void ReceiveLoop() {
    NetworkThread& state = TheNetworkThread();
    {
        std::unique_lock lock(state.mutex);
        // The predicate lets a resume that came before this wait count, and sends a spurious
        // wake-up back to sleep.
        state.resumed.wait(lock, [&] { return state.running; });
    }
    while (!NetworkThreadQuitRequested()) {
        // A lost server is closed already and waits for the frame loop (CNetClient::TakeLostServer).
        NetClient().ReceiveOnce();
    }
}

}  // namespace

bool NetworkThreadQuitRequested() {
    return networkThreadQuit.load(std::memory_order_acquire) != 0;
}

void CreateNetworkThread() {
    NetworkThread& state = TheNetworkThread();
    networkThreadQuit.store(0, std::memory_order_release);
    state.running = false;
    // An earlier thread must be joined by now: assigning over a joinable std::thread terminates
    // the process.
    state.thread = std::thread(ReceiveLoop);
}

void ResumeNetworkThread() {
    NetworkThread& state = TheNetworkThread();
    {
        std::lock_guard lock(state.mutex);
        state.running = true;
    }
    state.resumed.notify_all();
}

void StopNetworkThread() {
    networkThreadQuit.store(1, std::memory_order_release);
    // The flag is set first, so a thread still at the gate leaves without a single pass.
    ResumeNetworkThread();
    NetworkThread& state = TheNetworkThread();
    if (state.thread.joinable()) {
        state.thread.join();
    }
}

void MarkFrameThread() {
    frameThread.store(std::this_thread::get_id());
}

bool OnFrameThread() {
    return frameThread.load() == std::this_thread::get_id();
}

void CountFrameThreadNetworkWait() {
    frameThreadNetworkWaits.fetch_add(1);
}

uint64_t FrameThreadNetworkWaits() {
    return frameThreadNetworkWaits.load();
}

}  // namespace skarn::client
