/*
 * Pins the conversion from percent settings to hundredths of a decibel, and from there to linear
 * channel gains. The first two tests check the square-law curves for volume and pan, including
 * out-of-range and NaN input. The last one checks the gains that such attenuations turn into, for
 * a single channel and for a stereo pair.
 */
#include "engine/sound/attenuation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace skarn::engine {

namespace {

// The curve is -(100 - percent) squared, cut to a whole number: 90 gives -100. 70 and 60 come out
// at -899 and -1599, one short of the exact squares, and the table holds those values exactly.
// Input outside 0 to 100 is clamped, and NaN counts as silence.
TEST(AttenuationTest, VolumePercentToHundredthsOfDecibel) {
    const struct {
        float percent;
        int attenuation;
    } cases[] = {
        {70.0f, -899},
        {60.0f, -1599},
        {100.0f, 0},
        {0.0f, -10000},
        {90.0f, -100},
        {99.0f, -1},
        {100.5f, 0},
        {250.0f, 0},
        {-0.5f, -10000},
        {-300.0f, -10000},
        {std::numeric_limits<float>::quiet_NaN(), -10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(VolumeToAttenuation(c.percent), c.attenuation);
    }
}

// The sign of the position is kept and its size squared, so 10 gives 100 and 0.5 gives 0.25, cut
// to 0. NaN lands in the centre.
TEST(AttenuationTest, PanPositionToHundredthsOfDecibel) {
    const struct {
        float position;
        int attenuation;
    } cases[] = {
        {0.0f, 0},         {1.0f, 1},       {-1.0f, -1},       {10.0f, 100},
        {-10.0f, -100},    {100.0f, 10000}, {-100.0f, -10000}, {150.0f, 10000},
        {-150.0f, -10000}, {0.5f, 0},       {-0.5f, 0},        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(PanToAttenuation(c.position), c.attenuation);
    }
    // Between the exact points the law is the square, up to single-precision rounding.
    for (float position = 1.0f; position <= 100.0f; position += 1.0f) {
        SCOPED_TRACE(position);
        EXPECT_NEAR(PanToAttenuation(position), position * position, 1.0f);
        EXPECT_EQ(PanToAttenuation(-position), -PanToAttenuation(position));
    }
}

// A gain is 10 to the power of attenuation / 2000, so -600 gives about 0.501. The floor of -10000
// must give zero, not the formula's 0.00001, and positive input does not amplify.
TEST(AttenuationTest, GainsOfAttenuationsAndPans) {
    EXPECT_FLOAT_EQ(AttenuationToGain(0), 1.0f);
    EXPECT_FLOAT_EQ(AttenuationToGain(-2000), 0.1f);
    EXPECT_NEAR(AttenuationToGain(-600), 0.501f, 0.001f);
    EXPECT_FLOAT_EQ(AttenuationToGain(-10000), 0.0f);
    EXPECT_FLOAT_EQ(AttenuationToGain(500), 1.0f);

    // A positive pan turns down the left channel only, a negative one the right; the other side
    // stays at full gain.
    const struct {
        int pan;
        float left;
        float right;
    } cases[] = {
        {0, 1.0f, 1.0f}, {2000, 0.1f, 1.0f}, {-2000, 1.0f, 0.1f}, {10000, 0.0f, 1.0f}, {-10000, 1.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pan);
        const StereoGain gain = PanToStereoGain(c.pan);
        EXPECT_FLOAT_EQ(gain.left, c.left);
        EXPECT_FLOAT_EQ(gain.right, c.right);
    }
}

}  // namespace

}  // namespace skarn::engine
