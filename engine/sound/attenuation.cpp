/*
 * Turns volume and pan settings into hundredths of a decibel by a squaring law, and those into
 * linear gains for the mixer. The functions keep no state and chain: a volume goes through
 * VolumeToAttenuation and AttenuationToGain, a pan through PanToAttenuation and PanToStereoGain.
 */
#include "engine/sound/attenuation.h"

#include <cmath>

namespace skarn::engine {

namespace {

constexpr float kFullScalePercent = 100.0f;
constexpr float kSquaringBase = 100.0f;
constexpr float kHundredthsPerDecibel = 100.0f;
constexpr float kDecibelsPerDecade = 20.0f;

// 100^log10(x) in single precision, truncated: x squared up to rounding, as the original arithmetic was.
int SquareByLogarithm(float x) {
    // For x = 0 the logarithm is minus infinity and the power 0, so 100 percent volume gives 0. A
    // negative x would give NaN, hence the range checks in the callers.
    const float exponent = std::log10(x);
    const float power = std::pow(kSquaringBase, exponent);
    return static_cast<int>(power);
}

}  // namespace

int VolumeToAttenuation(float percent) {
    // NaN fails every comparison below and would reach the cast to int, which is undefined for it.
    if (std::isnan(percent)) {
        return kSilentAttenuation;
    }
    if (percent > kFullScalePercent) {
        return 0;
    }
    if (percent < 0.0f) {
        return kSilentAttenuation;
    }
    const float distance = kFullScalePercent - percent;
    return -SquareByLogarithm(distance);
}

int PanToAttenuation(float position) {
    if (std::isnan(position)) {
        return 0;
    }
    if (position > kFullScalePercent) {
        return kFullPan;
    }
    if (position < -kFullScalePercent) {
        return -kFullPan;
    }
    if (position > 0.0f) {
        return SquareByLogarithm(position);
    }
    if (position < 0.0f) {
        return -SquareByLogarithm(-position);
    }
    return 0;
}

float AttenuationToGain(int hundredthsOfDecibel) {
    if (hundredthsOfDecibel <= kSilentAttenuation) {
        return 0.0f;
    }
    if (hundredthsOfDecibel >= 0) {
        return 1.0f;
    }
    // For example, -2500 gives 10^(-2500 / 2000), about 0.056.
    return std::pow(10.0f,
                    static_cast<float>(hundredthsOfDecibel) / (kHundredthsPerDecibel * kDecibelsPerDecade));
}

StereoGain PanToStereoGain(int panAttenuation) {
    StereoGain gain;
    if (panAttenuation > 0) {
        gain.left = AttenuationToGain(-panAttenuation);
    } else if (panAttenuation < 0) {
        gain.right = AttenuationToGain(panAttenuation);
    }
    return gain;
}

}  // namespace skarn::engine
