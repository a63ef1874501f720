// SKARN_ASSERT: where it aborts, and that a release program reports each place once and carries on.

#include "common/debug/assert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace skarn {
namespace {

void BreakArithmetic() {
    SKARN_ASSERT(1 + 1 == 3, "arithmetic broke");
}

TEST(AssertDeathTest, AFailureInATestRunReportsFileLineMessageAndConditionThenAborts) {
    setenv("SKARN_ASSERT", "abort", 1);  // what ctest sets for every test
    EXPECT_TRUE(AssertionsAbort());
    EXPECT_DEATH(BreakArithmetic(),
                 "assert_test\\.cpp:[0-9]+: assertion failed: arithmetic broke \\(1 \\+ 1 == 3\\)");
}

TEST(AssertDeathTest, AReleaseRunReportsEachPlaceOnceAndCarriesOn) {
#ifdef SKARN_ASSERT_ABORTS
    GTEST_SKIP() << "this build aborts on every failed assertion";
#endif
    EXPECT_EXIT(
        {
            unsetenv("SKARN_ASSERT");
            for (int pass = 0; pass < 3; ++pass) {
                BreakArithmetic();
            }
            std::fputs("carried on\n", stderr);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^[^\n]*arithmetic broke[^\n]*carrying on\ncarried on\n$");
}

TEST(AssertTest, AHoldingConditionReportsNothing) {
    testing::internal::CaptureStderr();
    SKARN_ASSERT(2 + 2 == 4, "arithmetic broke");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace skarn
