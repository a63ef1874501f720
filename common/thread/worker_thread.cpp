/*
 * Runs one body on one thread; the thread stays joinable after the body returns, so Stop must come
 * before another Start.
 */
#include "common/thread/worker_thread.h"

namespace skarn {

bool WorkerThread::Start(std::function<void(const WorkerThread&)> body) {
    if (thread_.joinable()) {
        return false;
    }
    // Cleared before the thread exists, or a restarted body would see the request left by the last
    // Stop.
    quit_.store(false, std::memory_order_release);
    thread_ = std::thread([this, body = std::move(body)] { body(*this); });
    return true;
}

void WorkerThread::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    RequestQuit();
    thread_.join();
}

}  // namespace skarn
