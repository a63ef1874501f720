#pragma once

#include <mutex>

namespace skarn {

// A lock object that the owning thread may enter again, as code written for re-entrant locks expects.
class CCriticalSection {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    virtual ~CCriticalSection() = default;

    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }

    // Lets std::lock_guard and std::unique_lock hold a CCriticalSection.
    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex mutex_;
};

}  // namespace skarn
