#pragma once

namespace skarn::engine {

// Volume and pan as attenuations in hundredths of a decibel, and their conversion to linear gains.

constexpr int kSilentAttenuation = -10000;
constexpr int kFullPan = 10000;

// 100 and above: 0 (full volume); 0 and below: -10000; between: -(100 - percent)^2 in single precision,
// truncated toward zero. A value that is not a number is silent.
int VolumeToAttenuation(float percent);

// -100..100 to -10000..10000 with the same squaring law, sign kept; 0 is the centre.
int PanToAttenuation(float position);

// Linear amplitude factor of an attenuation (0 dB gives 1).
float AttenuationToGain(int hundredthsOfDecibel);

// Per-ear gains of a pan: the ear away from the side panned to is attenuated by the pan's magnitude.
struct StereoGain {
    float left = 1.0f;
    float right = 1.0f;
};
StereoGain PanToStereoGain(int panAttenuation);

}  // namespace skarn::engine
