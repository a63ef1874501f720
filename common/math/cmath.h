#pragma once

namespace skarn {

// Integer angles and the table-based trigonometry every participant moves units with. All programs
// must compute the same bits from the same inputs, so the tables and the rounding are fixed.
// A full turn is 65536 angle units; 0 points along +x, 16384 along +y (down on screen).

using AngleUnit = int;

class CMath {
public:
    static constexpr AngleUnit kFullTurn = 0x10000;
    static constexpr AngleUnit kQuarterTurn = 0x4000;
    static constexpr AngleUnit kHalfTurn = 0x8000;
    static constexpr AngleUnit kThreeQuarterTurn = 0xC000;

    // Builds the tables and seeds the standard pseudo-random generator with the time in seconds.
    // The tables are also built on first use, so calling it is only needed for the seeding.
    static void Init();

    static float Sin(AngleUnit angle);
    static float Cos(AngleUnit angle);
    static void SinCos(AngleUnit angle, float& sine, float& cosine);
    // Rotates (x, y) by angle, in extended precision, stored back as float.
    static void Rotate(float& x, float& y, AngleUnit angle);
    // Direction of (x, y), 0..65536: note 65536 may come back where 0 is meant.
    static AngleUnit Atan2(int x, int y);
    static AngleUnit NormalizeAngle(AngleUnit angle) { return angle & 0xFFFF; }
    // Newton's square root; 0 for x <= 0.
    static float Sqrt(float x);

    // The arctangent table entry k, 0..8192: truncate(atan(k / 8192) * 65536 / 2pi).
    static int ArctangentEntry(int k);
};

}  // namespace skarn
