/*
 * Packs commands into fixed-size records and passes them from posting threads to one worker
 * through a ring. Post fills the slot at the write index and raises its signal; RunNext waits for
 * the signal at the read index, frees the slot and runs the record. Where both locks are held, the
 * worker's lock is taken before the signal mutex; the reverse order could deadlock.
 */
#include "engine/sound/command_ring.h"

#include <cstring>

namespace skarn::engine {

CommandRecord CommandRecord::WithPath(int opcode, CListBase* target, std::string_view path) {
    CommandRecord record;
    record.opcode = opcode;
    record.target = target;
    // A path of 255 bytes still leaves the closing NUL of the zeroed array; one of 256 is left out
    // and the argument stays empty.
    if (path.size() < kArgumentSize && path.find('\0') == std::string_view::npos) {
        std::memcpy(record.argument.data(), path.data(), path.size());
    }
    return record;
}

CommandRecord CommandRecord::WithInt(int opcode, CListBase* target, int value) {
    CommandRecord record;
    record.opcode = opcode;
    record.target = target;
    // The raw bytes carry no type, so the reader has to pick the accessor that matches the
    // factory.
    std::memcpy(record.argument.data(), &value, sizeof value);
    return record;
}

CommandRecord CommandRecord::WithFloat(int opcode, CListBase* target, float value) {
    CommandRecord record;
    record.opcode = opcode;
    record.target = target;
    std::memcpy(record.argument.data(), &value, sizeof value);
    return record;
}

std::string_view CommandRecord::Path() const {
    // The view points into this record and must not outlive it. The length search stops at the
    // array's end.
    return std::string_view(argument.data(), strnlen(argument.data(), kArgumentSize));
}

int CommandRecord::Int() const {
    int value = 0;
    std::memcpy(&value, argument.data(), sizeof value);
    return value;
}

float CommandRecord::Float() const {
    float value = 0.0f;
    std::memcpy(&value, argument.data(), sizeof value);
    return value;
}

void CommandRing::Open() {
    std::lock_guard records(lock_);
    std::lock_guard signals(signalMutex_);
    slots_.fill(CommandRecord{});
    signalled_.fill(false);
    writeIndex_ = 0;
    readIndex_ = 0;
    postedCount_ = takenCount_ = completedCount_ = 0;
    open_ = true;
}

void CommandRing::Close() {
    std::lock_guard signals(signalMutex_);
    open_ = false;
    signalChanged_.notify_all();
}

bool CommandRing::Post(CommandRecord record) {
    record.active = true;
    for (;;) {
        std::unique_lock records(lock_);
        std::unique_lock signals(signalMutex_);
        if (!open_) {
            return false;
        }
        CommandRecord& slot = slots_[writeIndex_];
        if (!slot.active) {
            slot = record;
            signalled_[writeIndex_] = true;
            // Wraps from slot 63 to slot 0, as (63 + 1) % 64 is 0.
            writeIndex_ = (writeIndex_ + 1) % kSlotCount;
            ++postedCount_;
            signalChanged_.notify_all();
            return true;
        }
        // Full: let go of the worker's lock so that it can take the slot, then try again.
        const uint64_t takenBefore = takenCount_;
        // The signal mutex stays held until the wait releases it, so the worker cannot advance
        // takenCount_ unnoticed in between.
        records.unlock();
        signalChanged_.wait(signals, [&] { return !open_ || takenCount_ != takenBefore; });
    }
}

void CommandRing::RunNext(const std::function<void(const CommandRecord&)>& run) {
    {
        // Waits without the worker's lock, which posters need in order to fill the slot.
        std::unique_lock signals(signalMutex_);
        signalChanged_.wait(signals, [&] { return signalled_[readIndex_]; });
        signalled_[readIndex_] = false;
    }
    std::lock_guard records(lock_);
    CommandRecord& slot = slots_[readIndex_];
    // Copied out because the slot counts as free from the next line on.
    const CommandRecord record = slot;
    slot.active = false;
    readIndex_ = (readIndex_ + 1) % kSlotCount;
    {
        std::lock_guard signals(signalMutex_);
        ++takenCount_;
        signalChanged_.notify_all();
    }
    if (record.active) {
        run(record);
    }
    std::lock_guard signals(signalMutex_);
    // Counted after the run, so WaitUntilIdle returns once the command's effects are in place.
    ++completedCount_;
    signalChanged_.notify_all();
}

void CommandRing::WaitUntilIdle() {
    std::unique_lock signals(signalMutex_);
    // Fixed at the time of the call: with 5 posted and 3 completed it waits for the fifth, however
    // many follow. A command must not call this, since its own completion is counted after it
    // returns.
    const uint64_t target = postedCount_;
    signalChanged_.wait(signals, [&] { return !open_ || completedCount_ >= target; });
}

}  // namespace skarn::engine
