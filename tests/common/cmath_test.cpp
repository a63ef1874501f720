/*
 * Pins down the exact results of the integer-angle maths: arctangent, sine, cosine, rotation,
 * angle wrapping and square root. A full turn is 65536 units, so a quarter is 16384. Most checks
 * compare floats for equality on purpose, because the table values themselves are the contract,
 * including their small rounding errors.
 */
#include "common/math/cmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace skarn {
namespace {

TEST(CMath, Atan2Table) {
    struct Row {
        int x, y;
        AngleUnit angle;
    };
    // The smaller side times 8192 over the larger, in whole numbers, picks the table entry, which
    // is then added to or taken from the nearest axis. For (3200, 6080) the index is 26214400 /
    // 6080 = 4311, taken from 16384. The result is not wrapped: (100000, -1) has index 0 and gives
    // 65536 - 0, a full turn instead of 0.
    const Row rows[] = {
        {1, 0, 0},
        {0, 1, 16384},
        {-1, 0, 32768},
        {0, -1, 49152},
        {1, 1, 8191},
        {-1, 1, 24577},
        {-1, -1, 40959},
        {1, -1, 57345},
        {0, 0, 16384},
        {100000, -1, 65536},
        {3200, 6080, 16384 - CMath::ArctangentEntry(3200 * 8192 / 6080)},
        {-6080, -3200, 32768 + CMath::ArctangentEntry(3200 * 8192 / 6080)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << ", " << row.y);
        EXPECT_EQ(CMath::Atan2(row.x, row.y), row.angle);
    }
}

TEST(CMath, ArctangentEntries) {
    EXPECT_EQ(CMath::ArctangentEntry(0), 0);
    // Entry 4096 stands for a ratio of one half, about 26.57 degrees or 4836 units. The last
    // entry, for equal sides, is 8191 and not the exact 8192, which is why the diagonals above are
    // one unit off.
    EXPECT_EQ(CMath::ArctangentEntry(4096), 4836);
    EXPECT_EQ(CMath::ArctangentEntry(8192), 8191);
}

TEST(CMath, SineAndCosineTableValues) {
    EXPECT_EQ(CMath::Cos(0), 1.0f);
    EXPECT_EQ(CMath::Sin(16384), 1.0f);
    // sin of pi rounded to single precision (3.14159274...), itself rounded to single precision.
    EXPECT_EQ(CMath::Sin(32768), static_cast<float>(-8.742278000372475e-08));
    EXPECT_LT(CMath::Sin(32768), 0.0f);
    // Only the low 16 bits of an angle count.
    EXPECT_EQ(CMath::Sin(16384 + 65536), CMath::Sin(16384));
    // The cosine is the sine a quarter turn further on: -16384 + 16384 = 0. Likewise the cosine at
    // 49152 below reads the sine at 65536, which wraps to 0.
    EXPECT_EQ(CMath::Cos(-16384), CMath::Sin(0));
    float sine = 0, cosine = 0;
    CMath::SinCos(49152, sine, cosine);
    EXPECT_EQ(sine, -1.0f);
    EXPECT_EQ(cosine, CMath::Sin(65536));
}

TEST(CMath, RotateUsesTheTableValues) {
    float x = 2.0f, y = 0.0f;
    CMath::Rotate(x, y, 16384);
    // The table's cosine of a quarter turn is a tiny value and not exactly zero, so the expected x
    // is built from it.
    EXPECT_EQ(x, 2.0f * CMath::Cos(16384));
    EXPECT_EQ(y, 2.0f);
}

TEST(CMath, NormalizeAngle) {
    EXPECT_EQ(CMath::NormalizeAngle(-1), 65535);
    EXPECT_EQ(CMath::NormalizeAngle(65536), 0);
}

TEST(CMath, Sqrt) {
    EXPECT_EQ(CMath::Sqrt(0.25f), 0.5f);
    EXPECT_EQ(CMath::Sqrt(2.0f), 1.4142135f);
    // Negative input and NaN give 0 where the standard function would give NaN, so callers get a
    // number they can go on with.
    EXPECT_EQ(CMath::Sqrt(-4.0f), 0.0f);
    EXPECT_EQ(CMath::Sqrt(0.0f), 0.0f);
    EXPECT_EQ(CMath::Sqrt(1.0f), 1.0f);
    EXPECT_EQ(CMath::Sqrt(6080.0f * 6080.0f), 6080.0f);
    // These would never settle Newton's iteration.
    EXPECT_EQ(CMath::Sqrt(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(CMath::Sqrt(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace skarn
