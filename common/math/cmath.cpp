/*
 * Answers angle questions from two tables built once, a sine for each of the 65536 units and an
 * arctangent for ratios from 0 to 1. Sine and cosine mask the angle into the first table, and
 * Atan2 folds each direction into the range of the second. Conversions to float and truncations
 * are part of the results, so changing their order or type may change bits that other programs
 * must match.
 */
#include "common/math/cmath.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace skarn {

namespace {

constexpr int kSineEntries = 0x10000;
constexpr int kArctangentSteps = 8192;  // entries 0..8192 cover ratios 0..1
constexpr double kTwoPi = 6.2831854820251465;
constexpr double kInverseTwoPi = 0.15915493866300567;

struct Tables {
    std::array<float, kSineEntries> sine;
    std::array<int, kArctangentSteps + 1> arctangent;

    Tables() {
        for (int i = 0; i < kSineEntries; ++i) {
            // The angle is narrowed to float before the sine is taken, and that rounding is part
            // of the table's values.
            const float angle = static_cast<float>(i * kTwoPi * 0x1p-16);
            sine[i] = static_cast<float>(std::sin(static_cast<double>(angle)));
        }
        for (int k = 0; k <= kArctangentSteps; ++k) {
            // kInverseTwoPi lies slightly below 1 / 2pi, so the last entry is 8191.9998 truncated
            // to 8191. Hence Atan2(1, 1) is 8191 and Atan2(-1, 1) is 32768 - 8191 = 24577.
            arctangent[k] = static_cast<int>(std::atan(k * 0x1p-13) * 65536.0 * kInverseTwoPi);
        }
    }
};

const Tables& TheTables() {
    // A local static is built on first use, once even when several threads arrive together.
    static const Tables tables;
    return tables;
}

// T[(a * 8192) / b] for 0 <= a <= b, b > 0. Wide products keep absurd inputs defined; for any
// input whose 32-bit product does not overflow the result is the same.
int Arctangent(int64_t a, int64_t b) {
    return TheTables().arctangent[(a * kArctangentSteps) / b];
}

}  // namespace

void CMath::Init() {
    TheTables();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

float CMath::Sin(AngleUnit angle) {
    // The mask also wraps negative angles: -1 reads entry 65535.
    return TheTables().sine[angle & 0xFFFF];
}

float CMath::Cos(AngleUnit angle) {
    return TheTables().sine[(angle + kQuarterTurn) & 0xFFFF];
}

void CMath::SinCos(AngleUnit angle, float& sine, float& cosine) {
    sine = Sin(angle);
    cosine = Cos(angle);
}

void CMath::Rotate(float& x, float& y, AngleUnit angle) {
    const long double sine = Sin(angle);
    const long double cosine = Cos(angle);
    // Both results need the old coordinates, so they are copied before x is overwritten.
    const long double oldX = x;
    const long double oldY = y;
    x = static_cast<float>(cosine * oldX - sine * oldY);
    y = static_cast<float>(sine * oldX + cosine * oldY);
}

AngleUnit CMath::Atan2(int x, int y) {
    const int64_t wideX = x;
    const int64_t wideY = y;
    // The axes are settled first, which keeps the divisor above zero below; (0, 0) counts as a
    // quarter turn.
    if (x == 0) {
        return y >= 0 ? kQuarterTurn : kThreeQuarterTurn;
    }
    if (y == 0) {
        return x > 0 ? 0 : kHalfTurn;
    }
    // Taken in 64 bits, as the smallest int has no positive counterpart in 32.
    const int64_t ax = wideX < 0 ? -wideX : wideX;
    const int64_t ay = wideY < 0 ? -wideY : wideY;
    // The smaller side is divided by the larger to keep the ratio within the table. Where y is the
    // larger, the angle is measured from the y axis instead and added to or subtracted from it.
    if (x > 0 && y > 0) {
        return ax >= ay ? Arctangent(ay, ax) : kQuarterTurn - Arctangent(ax, ay);
    }
    if (x < 0 && y > 0) {
        return ax >= ay ? kHalfTurn - Arctangent(ay, ax) : kQuarterTurn + Arctangent(ax, ay);
    }
    if (x < 0) {
        return ax >= ay ? kHalfTurn + Arctangent(ay, ax) : kThreeQuarterTurn - Arctangent(ax, ay);
    }
    // A ratio below 1 / 8192 reads entry 0, so (10000, -1) returns 65536.
    return ax >= ay ? kFullTurn - Arctangent(ay, ax) : kThreeQuarterTurn + Arctangent(ax, ay);
}

float CMath::Sqrt(float x) {
    // Not-a-number and infinity would never settle the iteration below.
    if (!(x > 0.0f)) {
        return 0.0f;
    }
    if (std::isinf(x)) {
        return x;
    }
    // Starts at or above the root, so the values fall toward it until rounding stops them: for 4
    // they run 4, 2.5, 2.05 and on to 2.
    float next = x > 1.0f ? x : 1.0f;
    float last;
    do {
        last = next;
        next = static_cast<float>((static_cast<double>(next) + static_cast<double>(x) / next) * 0.5);
    } while (!(last <= next));
    return last;
}

int CMath::ArctangentEntry(int k) {
    return TheTables().arctangent[k];
}

}  // namespace skarn
