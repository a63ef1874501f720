/*
 * Synthesises the effects as single-channel float samples at kEffectRate. The explosion and the
 * blast start from a silent buffer and mix several layers into it, while the ECM pulse computes
 * its samples directly. Each effect then fades its tail and is normalised as the last step, so
 * layers may add up past 1 on the way. The noise seeds are fixed, which makes the samples
 * repeatable.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "assets/generator/random.h"
#include "assets/generator/sounds.h"
#include "assets/generator/wave_writer.h"

namespace skarn::assets {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kEffectPeak = 0.85f;

// A one-pole low-pass filter.
class LowPass {
public:
    // The cutoff is passed on each step so that it can sweep while the state runs on. The factor k
    // is the share of the distance to the input covered per sample: 5000 Hz at a rate of 44100
    // gives 1 - exp(-0.712), about 0.51. The state belongs to one signal, so each filter stage
    // needs its own object.
    float Step(float input, float cutoff, float rate) {
        const float k = 1.0f - std::exp(-kTwoPi * cutoff / rate);
        state_ += k * (input - state_);
        return state_;
    }

private:
    float state_ = 0.0f;
};

std::vector<float> Silence(float seconds) {
    return std::vector<float>(static_cast<size_t>(seconds * kEffectRate), 0.0f);
}

// A falling sine thump: starts at `from` Hz, glides to `to`, decays with the time constant.
void AddThump(std::vector<float>& out, float from, float to, float decay, float level) {
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kEffectRate;
        // The distance to the final pitch shrinks by a factor of e every 1/18 second: a glide from
        // 110 to 38 Hz has reached about 64.5 Hz by then.
        const float frequency = to + (from - to) * std::exp(-t * 18.0f);
        // The phase is summed step by step because the frequency changes; multiplying the current
        // frequency by t would give a different pitch from the one intended.
        phase += kTwoPi * frequency / kEffectRate;
        // The last factor ramps the level up over the first 2.5 ms, so the thump does not open
        // with a click.
        out[i] += level * std::sin(phase) * std::exp(-t / decay) * std::min(1.0f, t * 400.0f);
    }
}

// Filtered noise whose brightness and level fall away.
void AddRumble(std::vector<float>& out, uint64_t seed, float brightFrom, float brightTo, float decay,
               float level) {
    Random random(seed);
    LowPass first;
    LowPass second;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kEffectRate;
        const float cutoff = brightTo + (brightFrom - brightTo) * std::exp(-t * 6.0f);
        const float noise = random.Between(-1.0f, 1.0f);
        // Two one-pole stages in series cut the high frequencies more steeply than one, and both
        // follow the same falling cutoff.
        const float filtered = second.Step(first.Step(noise, cutoff, kEffectRate), cutoff, kEffectRate);
        out[i] += level * filtered * std::exp(-t / decay) * std::min(1.0f, t * 250.0f);
    }
}

// Sparse bright clicks for debris.
void AddCrackle(std::vector<float>& out, uint64_t seed, float density, float decay, float level) {
    Random random(seed);
    LowPass smooth;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kEffectRate;
        // The density is a chance per sample: 0.02 at 44100 samples a second starts at about 882
        // clicks a second and thins out with the decay. A click takes a second random number for
        // its height, so changing the density also changes the rest of the sequence.
        const float impulse =
            random.Unit() < density * std::exp(-t / decay) ? random.Between(-1.0f, 1.0f) : 0.0f;
        out[i] += level * smooth.Step(impulse, 5000.0f, kEffectRate);
    }
}

// Works backwards from the end, so the very last sample is multiplied by 0 and earlier ones by
// growing factors. The length is capped at the buffer size, and a length of 0 skips the loop and
// its division.
void FadeOut(std::vector<float>& out, float seconds) {
    const size_t length = std::min(out.size(), static_cast<size_t>(seconds * kEffectRate));
    for (size_t i = 0; i < length; ++i) {
        out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(length);
    }
}

}  // namespace

std::vector<float> SynthesiseExplosion() {
    std::vector<float> out = Silence(1.2f);
    AddThump(out, 110.0f, 38.0f, 0.28f, 0.9f);
    AddRumble(out, 11, 3200.0f, 300.0f, 0.35f, 2.4f);
    AddCrackle(out, 12, 0.02f, 0.3f, 0.8f);
    FadeOut(out, 0.15f);
    Normalise(out, kEffectPeak);
    return out;
}

std::vector<float> SynthesiseBlast() {
    std::vector<float> out = Silence(1.5f);
    // A very short, bright burst makes the crack, and the second, darker rumble carries the long
    // tail. Their seeds differ so that the two do not share one noise sequence.
    AddRumble(out, 21, 7000.0f, 700.0f, 0.05f, 2.0f);
    AddThump(out, 70.0f, 30.0f, 0.45f, 1.0f);
    AddRumble(out, 22, 900.0f, 120.0f, 0.55f, 2.6f);
    FadeOut(out, 0.25f);
    Normalise(out, kEffectPeak);
    return out;
}

std::vector<float> SynthesiseEcm() {
    std::vector<float> out = Silence(0.9f);
    float carrier = 0.0f;
    float ring = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kEffectRate;
        const float warble = std::sin(kTwoPi * 17.0f * t);
        // The pitch climbs 900 Hz per second and wavers by 160 Hz either way 17 times a second; at
        // half a second the waver is at zero and the sweep stands at 950 Hz.
        const float sweep = 500.0f + 900.0f * t + 160.0f * warble;
        carrier += kTwoPi * sweep / kEffectRate;
        ring += kTwoPi * 63.0f / kEffectRate;
        // The carrier's phase is bent by a sine at half its own frequency, which adds overtones
        // that follow the sweep.
        const float tone = std::sin(carrier + 2.2f * std::sin(carrier * 0.5f));
        const float envelope = std::min(1.0f, t * 60.0f) * std::exp(-t * 2.2f);
        // The ring factor swings the level between 0.2 and 1.0 at 63 Hz, so the tone buzzes
        // without falling silent.
        out[i] = envelope * tone * (0.6f + 0.4f * std::sin(ring));
    }
    FadeOut(out, 0.12f);
    Normalise(out, kEffectPeak);
    return out;
}

}  // namespace skarn::assets
