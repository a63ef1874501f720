/*
 * Runs one thread that opens an audio facility, executes posted commands until the end command
 * arrives, then releases its objects and closes the facility. Objects join the list through Adopt,
 * and a command reaches the behaviour only while its target is in that list.
 */
#include "engine/sound/audio_worker.h"

#include <condition_variable>
#include <mutex>

namespace skarn::engine {

void AudioWorker::Start(Behaviour behaviour) {
    if (thread_.joinable()) {
        return;
    }
    std::mutex readyMutex;
    std::condition_variable readyChanged;
    bool ready = false;
    // The ready variables are captured by reference from Start's stack, which works because Start
    // waits for the signal before it returns.
    thread_ = std::thread([&, behaviour = std::move(behaviour)] {
        ring_.Open();
        if (behaviour.open) {
            behaviour.open();
        }
        {
            std::lock_guard guard(readyMutex);
            ready = true;
            // Notified with the mutex held, so Start cannot return and destroy the condition
            // variable during the call.
            readyChanged.notify_all();
        }
        Run(behaviour);
    });
    std::unique_lock guard(readyMutex);
    readyChanged.wait(guard, [&] { return ready; });
}

void AudioWorker::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    // Commands posted earlier still run first, as the ring keeps posting order.
    ring_.Post(CommandRecord::WithInt(endOpcode_, nullptr, 0));
    thread_.join();
}

void AudioWorker::Adopt(CListBase* object) {
    std::lock_guard guard(lock_);
    objects_.InsertTail(object);
}

// A command may name an object that an earlier command released; such a command is skipped.
bool AudioWorker::IsMember(const CListBase* object) {
    // Compares addresses without dereferencing the target, which may already be deleted.
    for (const CListBase* member = objects_.GetHead(); member != nullptr;
         member = ResourceList::GetNext(member)) {
        if (member == object) {
            return true;
        }
    }
    return false;
}

void AudioWorker::Run(const Behaviour& behaviour) {
    bool ending = false;
    while (!ending) {
        ring_.RunNext([&](const CommandRecord& record) {
            if (record.opcode == endOpcode_) {
                ending = true;
            } else if (IsMember(record.target)) {
                behaviour.execute(record);
            }
        });
    }
    // Closed before the objects go, so that waiting posters wake up and later posts are refused.
    ring_.Close();
    {
        std::lock_guard guard(lock_);
        objects_.ReleaseAll();
    }
    if (behaviour.close) {
        behaviour.close();
    }
}

}  // namespace skarn::engine
