/*
 * Decides at the moment of a failed assertion whether to abort or to print and return. The choice
 * is fixed by the build or read from the environment at each failure, and the flag passed in
 * belongs to the place that failed.
 */
#include "common/debug/assert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace skarn {

bool AssertionsAbort() {
#ifdef SKARN_ASSERT_ABORTS
    return true;
#else
    const char* mode = std::getenv("SKARN_ASSERT");
    return mode != nullptr && std::strcmp(mode, "abort") == 0;
#endif
}

void AssertionFailed(const char* file, int line, const char* condition, const char* message,
                     std::atomic_flag& reported) {
    if (AssertionsAbort()) {
        std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, message, condition);
        std::abort();
    }
    // test_and_set returns the old value in one atomic step, so of several threads failing here
    // together one prints.
    if (!reported.test_and_set()) {
        std::fprintf(stderr, "%s:%d: assertion failed: %s (%s); reported once, carrying on\n", file, line,
                     message, condition);
    }
}

}  // namespace skarn
