#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

#include "common/thread/critical_section.h"

namespace skarn::engine {

class CListBase;

// One command for an audio worker: what to do, to which object, with a path, an int or a float.
struct CommandRecord {
    static constexpr size_t kArgumentSize = 256;

    bool active = false;
    int opcode = 0;
    CListBase* target = nullptr;
    std::array<char, kArgumentSize> argument{};

    static CommandRecord WithPath(int opcode, CListBase* target, std::string_view path);
    static CommandRecord WithInt(int opcode, CListBase* target, int value);
    static CommandRecord WithFloat(int opcode, CListBase* target, float value);

    // The NUL-terminated path; a path that did not fit was stored empty, so it fails to open.
    std::string_view Path() const;
    int Int() const;
    float Float() const;
};

// The 64-slot ring through which any thread hands commands to one worker. Records are copied under the
// worker's lock; each slot has its own signal, and the worker takes slots strictly in posting order, also
// across the wrap from the last slot to the first. A poster that finds its slot still pending waits for
// the worker to take it rather than overwrite it.
class CommandRing {
public:
    static constexpr int kSlotCount = 64;

    explicit CommandRing(CCriticalSection& lock) : lock_(lock) {}
    CommandRing(const CommandRing&) = delete;
    CommandRing& operator=(const CommandRing&) = delete;

    // Clears every slot and accepts posts.
    void Open();
    // Refuses further posts and wakes posters waiting for a slot.
    void Close();

    // Copies the record into the next slot and signals it; false (dropped) while the ring is closed.
    bool Post(CommandRecord record);

    // Worker side: waits for the next slot in posting order, takes its record out under the lock and, if
    // it was active, runs it while still holding the lock.
    void RunNext(const std::function<void(const CommandRecord&)>& run);

    // Waits until every command posted before the call has run, or the ring has closed.
    void WaitUntilIdle();

private:
    CCriticalSection& lock_;
    std::array<CommandRecord, kSlotCount> slots_{};
    int writeIndex_ = 0;
    int readIndex_ = 0;

    // The per-slot signals and the progress counters, under their own small mutex so that waiting never
    // holds the worker's lock.
    std::mutex signalMutex_;
    std::condition_variable signalChanged_;
    std::array<bool, kSlotCount> signalled_{};
    bool open_ = false;
    uint64_t postedCount_ = 0;
    uint64_t takenCount_ = 0;
    uint64_t completedCount_ = 0;
};

}  // namespace skarn::engine
