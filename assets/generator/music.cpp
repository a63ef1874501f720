/*
 * Synthesises three looping pieces of music from sine waves and noise. Each composer walks through
 * its bars and adds notes to a Track, pairing a start and length in beats with a Voice that
 * computes the samples. The notes mix additively in a ring buffer, so their order matters little
 * and their levels only count relative to each other. Finish then scales the whole mix to a common
 * peak, fades the loop point and hands the samples over.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "assets/generator/random.h"
#include "assets/generator/sounds.h"
#include "assets/generator/wave_writer.h"

namespace skarn::assets {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kRate = static_cast<float>(kMusicRate);
constexpr float kMusicPeak = 0.7f;
// Short fades at the loop point keep the restart free of a click.
constexpr float kLoopFadeSeconds = 0.004f;

// Equal temperament around note 69 at 440 Hz: 12 semitones double the frequency, so note 57 is 220
// Hz and note 81 is 880 Hz.
float NoteFrequency(int midiNote) {
    return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f);
}

// One sample of a note at time t since its start, for a note held for `length` seconds.
using Voice = std::function<float(float t, float length, Random& random)>;

// A piece of a whole number of bars rendered into a ring, so that notes ringing past the end sound on at
// the start and the loop is seamless.
class Track {
public:
    // Bars have four beats. At 128 beats per minute a beat lasts 0.46875 s, so 16 bars make 64
    // beats and exactly 30 s.
    Track(float beatsPerMinute, int bars)
        : secondsPerBeat_(60.0f / beatsPerMinute),
          samples_(static_cast<size_t>(std::lround(static_cast<float>(bars * 4) * secondsPerBeat_ * kRate)),
                   0.0f) {}

    // Renders the held length plus the tail in seconds, with the voice deciding how the sound
    // fades in the tail. The level is a mixing weight, not a final loudness, as Finish rescales
    // the sum.
    void Note(float startBeat, float lengthBeats, float tail, const Voice& voice, float level,
              uint64_t seed = 1) {
        const float length = lengthBeats * secondsPerBeat_;
        const auto start = static_cast<size_t>(std::lround(startBeat * secondsPerBeat_ * kRate));
        const auto count = static_cast<size_t>((length + tail) * kRate);
        // Adding the start position gives notes at different places different seeds even when they
        // share the default, while the same note gets the same seed on each run.
        Random random(seed + start);
        for (size_t i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / kRate;
            // The remainder wraps a note that runs past the end round to the beginning, and +=
            // mixes it with what is already there.
            samples_[(start + i) % samples_.size()] += level * voice(t, length, random);
        }
    }

    // Call it once, after the last Note: it scales and fades in place and then moves the samples
    // out, leaving the track without a buffer to write to.
    std::vector<float> Finish() {
        Normalise(samples_, kMusicPeak);
        const auto fade = static_cast<size_t>(kLoopFadeSeconds * kRate);
        // The gain starts at 0, so the first and last samples become silent and the jump from end
        // to start is between equal values.
        for (size_t i = 0; i < fade; ++i) {
            const float gain = static_cast<float>(i) / static_cast<float>(fade);
            samples_[i] *= gain;
            samples_[samples_.size() - 1 - i] *= gain;
        }
        // A member is not moved implicitly on return; without std::move the whole buffer would be
        // copied.
        return std::move(samples_);
    }

private:
    float secondsPerBeat_;
    std::vector<float> samples_;
};

// Attack, hold and release around a held note.
float Envelope(float t, float length, float attack, float release) {
    const float rise = std::min(1.0f, t / attack);
    // The fall starts once the held length is over: with length 2 and release 1.6, t = 2.8 gives
    // 0.5. It multiplies the rise, so a note released during its attack still has no jump.
    const float fall = t <= length ? 1.0f : std::max(0.0f, 1.0f - (t - length) / release);
    return rise * fall;
}

// Adds sines at whole multiples of the phase, the n-th weakened by n to the power of rolloff. A
// rolloff of 1 gives weights 1, 1/2, 1/3; a larger one sounds softer. The sum is not normalised.
float Harmonics(float phase, int count, float rolloff) {
    float sum = 0.0f;
    for (int n = 1; n <= count; ++n) {
        sum += std::sin(phase * static_cast<float>(n)) / std::pow(static_cast<float>(n), rolloff);
    }
    return sum;
}

Voice Pad(int note) {
    const float f = NoteFrequency(note);
    return [f](float t, float length, Random&) {
        // Three copies about 6 cents apart drift in and out of phase, which makes the sound wide
        // and slowly moving.
        const float detune[] = {0.9965f, 1.0f, 1.0035f};
        float sum = 0.0f;
        for (const float d : detune) {
            sum += Harmonics(kTwoPi * f * d * t, 6, 1.6f);
        }
        // A slow swell between 0.7 and 1.0, one cycle every 4 seconds.
        const float breathe = 0.85f + 0.15f * std::sin(kTwoPi * 0.25f * t);
        return sum * breathe * Envelope(t, length, 1.2f, 1.6f) / 3.0f;
    };
}

Voice Pluck(int note, float brightness) {
    const float f = NoteFrequency(note);
    return [f, brightness](float t, float length, Random&) {
        const float phase = kTwoPi * f * t;
        // The overtones start from twice the phase, giving 2, 4 and 6 times the note's frequency.
        // They have an extra decay of their own, so the note begins bright and dulls to a plain
        // sine.
        const float body =
            std::sin(phase) + brightness * std::exp(-t * 8.0f) * Harmonics(phase * 2.0f, 3, 1.0f);
        return body * std::exp(-t * 4.0f) * Envelope(t, length, 0.004f, 0.25f);
    };
}

Voice Bass(int note) {
    const float f = NoteFrequency(note);
    return [f](float t, float length, Random&) {
        // A short accent: the level drops from 1.0 at the start towards 0.6.
        const float level = 0.6f + 0.4f * std::exp(-t * 10.0f);
        return Harmonics(kTwoPi * f * t, 5, 1.0f) * level * Envelope(t, length, 0.005f, 0.08f);
    };
}

Voice Lead(int note) {
    const float f = NoteFrequency(note);
    return [f](float t, float length, Random&) {
        // The second factor eases the vibrato in over the first half second, so the note begins on
        // a steady pitch.
        const float vibrato = 1.0f + 0.004f * std::sin(kTwoPi * 5.5f * t) * std::min(1.0f, t * 2.0f);
        const float phase = kTwoPi * f * vibrato * t;
        const float tone = std::sin(phase) + std::sin(3.0f * phase) / 5.0f + std::sin(5.0f * phase) / 12.0f;
        return tone * Envelope(t, length, 0.06f, 0.4f);
    };
}

float Kick(float t, float, Random&) {
    // The frequency term drops quickly from 155 towards 45, which gives the thump. The held length
    // is ignored, as the exponential alone shapes the sound.
    const float frequency = 45.0f + 110.0f * std::exp(-t * 30.0f);
    return std::sin(kTwoPi * frequency * t) * std::exp(-t * 9.0f);
}

float Snare(float t, float, Random& random) {
    // Noise supplies the rattle and a 190 Hz sine the body, both under one fast decay.
    return (0.7f * random.Between(-1.0f, 1.0f) + 0.5f * std::sin(kTwoPi * 190.0f * t)) * std::exp(-t * 18.0f);
}

Voice Hat() {
    // Subtracting the previous noise value weakens low frequencies and leaves a hiss. The lambda
    // carries that value between samples, so a new voice is made for each note and starts from 0.
    return [previous = 0.0f](float t, float, Random& random) mutable {
        const float noise = random.Between(-1.0f, 1.0f);
        const float bright = noise - previous;
        previous = noise;
        return bright * std::exp(-t * 55.0f);
    };
}

// Note numbers as NoteFrequency takes them. The root is kept apart from the tones because it is
// played as a separate low note.
struct Chord {
    int root;
    std::vector<int> tones;
};

// Broken chords: one tone per step, up and back down through the chord and its octave.
void Arpeggio(Track& track, const Chord& chord, float startBeat, int steps, float stepBeats, float brightness,
              float level) {
    std::vector<int> pattern = chord.tones;
    for (const int tone : chord.tones) {
        pattern.push_back(tone + 12);
    }
    for (int step = 0; step < steps; ++step) {
        // Leaving out both turning points avoids repeating them. Three tones make a pattern of 6
        // and a cycle of 10: steps 0 to 5 climb, steps 6 to 9 use indices 4 to 1, and step 10
        // starts again at 0. The chord needs at least one tone, or the cycle would not be
        // positive.
        const int cycle = static_cast<int>(pattern.size()) * 2 - 2;
        const int position = step % cycle;
        const int index = position < static_cast<int>(pattern.size()) ? position : cycle - position;
        track.Note(startBeat + static_cast<float>(step) * stepBeats, stepBeats, 0.4f,
                   Pluck(pattern[static_cast<size_t>(index)], brightness), level);
    }
}

}  // namespace

std::vector<float> ComposeTitleTrack() {
    const std::vector<Chord> chords = {
        {45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};
    constexpr int kBars = 16;
    Track track(90.0f, kBars);
    const int melody[] = {76, 74, 72, 71, 72, 74, 76, 79, 77, 76, 74, 72, 71, 72, 74, 71};
    // Each chord lasts two bars, so the loop moves by two and the four chords pass twice in 16
    // bars.
    for (int bar = 0; bar < kBars; bar += 2) {
        const Chord& chord = chords[static_cast<size_t>(bar / 2 % 4)];
        const float start = static_cast<float>(bar * 4);
        for (const int tone : chord.tones) {
            track.Note(start, 8.0f, 1.6f, Pad(tone), 0.16f);
        }
        track.Note(start, 8.0f, 1.0f, Pad(chord.root), 0.22f);
        // 16 steps of half a beat fill the chord's 8 beats; the first four bars play them more
        // quietly as an introduction.
        Arpeggio(track, chord, start, 16, 0.5f, 0.4f, bar < 4 ? 0.12f : 0.2f);
        // Kick and melody join only in the second half, so the piece builds up before it loops.
        if (bar >= 8) {
            for (int beat = 0; beat < 8; beat += 2) {
                track.Note(start + static_cast<float>(beat), 0.5f, 0.3f, Kick, 0.45f);
            }
            for (int half = 0; half < 2; ++half) {
                const int note = melody[(bar - 8) + half];
                track.Note(start + static_cast<float>(half * 4), 3.5f, 0.4f, Lead(note), 0.16f);
            }
        }
    }
    return track.Finish();
}

std::vector<float> ComposeLobbyTrack() {
    const std::vector<Chord> chords = {
        {50, {62, 65, 69, 72}}, {46, {58, 62, 65, 69}}, {43, {58, 62, 65, 67}}, {45, {57, 62, 64, 67}}};
    constexpr int kBars = 16;
    Track track(100.0f, kBars);
    // Chord hits at beats 0, 1.5 and 3 of each bar; the middle one falls off the beat and gives
    // the syncopation.
    const float comp[] = {0.0f, 1.5f, 3.0f};
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = chords[static_cast<size_t>(bar / 2 % 4)];
        const float start = static_cast<float>(bar * 4);
        // Pads and bass span two bars, so they are started only on the bar where the chord
        // changes.
        if (bar % 2 == 0) {
            for (const int tone : chord.tones) {
                track.Note(start, 8.0f, 1.6f, Pad(tone - 12), 0.09f);
            }
            track.Note(start, 7.5f, 0.5f, Bass(chord.root - 12), 0.22f);
        }
        for (const float beat : comp) {
            for (const int tone : chord.tones) {
                track.Note(start + beat, 1.0f, 0.5f, Pluck(tone, 0.2f), 0.08f);
            }
        }
        if (bar >= 4) {
            // Odd eighths are the off-beats: 0.5, 1.5, 2.5 and 3.5. The seed differs for each hit
            // so the noise is not identical.
            for (int eighth = 1; eighth < 8; eighth += 2) {
                track.Note(start + static_cast<float>(eighth) * 0.5f, 0.1f, 0.1f, Hat(), 0.05f,
                           static_cast<uint64_t>(bar * 8 + eighth));
            }
        }
    }
    return track.Finish();
}

std::vector<float> ComposeBattleTrack() {
    const std::vector<Chord> chords = {
        {40, {64, 67, 71}}, {36, {60, 64, 67}}, {38, {62, 66, 69}}, {35, {59, 62, 66}}};
    constexpr int kBars = 16;
    Track track(128.0f, kBars);
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = chords[static_cast<size_t>(bar / 2 % 4)];
        const float start = static_cast<float>(bar * 4);
        if (bar % 2 == 0) {
            for (const int tone : chord.tones) {
                track.Note(start, 8.0f, 1.2f, Pad(tone - 12), 0.07f);
            }
        }
        for (int eighth = 0; eighth < 8; ++eighth) {
            // Every second eighth jumps up an octave, which gives the driving bass line.
            const int octave = eighth % 2 == 1 ? 12 : 0;
            track.Note(start + static_cast<float>(eighth) * 0.5f, 0.45f, 0.08f, Bass(chord.root + octave),
                       0.2f);
            // The extra quarter beat puts each hat halfway between two bass notes.
            track.Note(start + static_cast<float>(eighth) * 0.5f + 0.25f, 0.1f, 0.1f, Hat(), 0.06f,
                       static_cast<uint64_t>(bar * 8 + eighth));
        }
        for (int beat = 0; beat < 4; ++beat) {
            track.Note(start + static_cast<float>(beat), 0.5f, 0.3f, Kick, 0.5f);
            // Beats count from 0, so the snare lands on the second and fourth beat of the bar,
            // together with the kick.
            if (beat % 2 == 1) {
                track.Note(start + static_cast<float>(beat), 0.3f, 0.3f, Snare, 0.3f,
                           static_cast<uint64_t>(bar * 4 + beat));
            }
        }
        if (bar >= 4) {
            // 16 steps of a quarter beat fill one bar, so the figure restarts in each bar, from
            // the fifth one on.
            Arpeggio(track, chord, start, 16, 0.25f, 0.8f, 0.09f);
        }
    }
    return track.Finish();
}

}  // namespace skarn::assets
