#pragma once

// SKARN_ASSERT(condition, message) states an invariant of our own code: when it breaks, that is a bug
// of ours, never bad input from a peer or a file (which is ignored where the protocol says so, quietly).
// A failure reports file, line, condition and message on standard error. It aborts in debug, sanitizer
// and fuzz builds and in test runs (ctest sets SKARN_ASSERT=abort); a release program reports each
// place once and carries on.

#include <atomic>

#define SKARN_ASSERT(condition, message)                                                            \
    do {                                                                                            \
        if (!(condition)) [[unlikely]] {                                                            \
            static std::atomic_flag skarnAssertReported;                                            \
            ::skarn::AssertionFailed(__FILE__, __LINE__, #condition, message, skarnAssertReported); \
        }                                                                                           \
    } while (false)

namespace skarn {

// Whether a failed assertion aborts the program (see above).
bool AssertionsAbort();
// Reports a failed SKARN_ASSERT; returns only where assertions carry on.
void AssertionFailed(const char* file, int line, const char* condition, const char* message,
                     std::atomic_flag& reported);

}  // namespace skarn
