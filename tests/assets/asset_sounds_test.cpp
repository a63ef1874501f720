// The effects and music pass the engine's WAV parser and are audible; the music loops without a jump.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/sound/wave_file.h"

using skarn::engine::ParseWave;
using skarn::engine::WaveFile;
using skarn::engine::WaveFormat;

namespace {

// The rate is in samples per second; shortest and longest are inclusive bounds in seconds.
struct SoundCase {
    const char* file;
    uint32_t rate;
    double shortest;
    double longest;
};

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Joins each pair of bytes, low byte first: 0x34 0x12 becomes 0x1234, and 0xff 0xff becomes 65535,
// which the cast turns into -1. The result only makes sense for 16-bit data, and an odd last byte
// is dropped by the division.
std::vector<int16_t> Samples(const WaveFile& wave) {
    std::vector<int16_t> samples(wave.samples.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(wave.samples[2 * i] | (wave.samples[2 * i + 1] << 8));
    }
    return samples;
}

// The range is half-open and clipped to the vector, and an empty range gives 0. Returning int
// leaves room for 32768, the magnitude of the lowest 16-bit sample.
int Peak(const std::vector<int16_t>& samples, size_t begin, size_t end) {
    int peak = 0;
    for (size_t i = begin; i < end && i < samples.size(); ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    return peak;
}

TEST(AssetSoundsTest, EveryWaveParsesAndIsAudible) {
    const SoundCase cases[] = {
        {"snd/bomb.wav", 44100, 0.3, 3.0},    {"snd/bomb3.wav", 44100, 0.3, 3.0},
        {"snd/ecm.wav", 44100, 0.3, 3.0},     {"bgm/title.wav", 22050, 30.0, 60.0},
        {"bgm/lobby.wav", 22050, 30.0, 60.0}, {"bgm/battle.wav", 22050, 30.0, 60.0},
    };
    std::vector<std::vector<int16_t>> effects;
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = ReadFile(std::string(SKARN_BIN_DIR) + "/" + c.file);
        const std::optional<WaveFile> wave = ParseWave(bytes);
        // This has to be fatal because the lines below dereference the optional.
        ASSERT_TRUE(wave);
        EXPECT_EQ(wave->format.formatTag, WaveFormat::kTagPcm);
        EXPECT_EQ(wave->format.bitsPerSample, 16);
        EXPECT_EQ(wave->format.channels, 1);
        EXPECT_EQ(wave->format.samplesPerSecond, c.rate);
        const std::vector<int16_t> samples = Samples(*wave);
        // Dividing by the rate alone is right only for one channel, which the check above expects:
        // 44100 samples at 44100 per second are one second.
        const double seconds = static_cast<double>(samples.size()) / c.rate;
        EXPECT_GE(seconds, c.shortest);
        EXPECT_LE(seconds, c.longest);
        // Full scale is 32767, so the loudest sample must reach nearly half of it.
        EXPECT_GT(Peak(samples, 0, samples.size()), 16000);
        // Neither end jumps: a track restarts, an effect is cut off, without a click.
        EXPECT_LT(std::abs(samples.front()), 300);
        EXPECT_LT(std::abs(samples.back()), 300);
        // In the table above only the effects use 44100, so the rate separates them from the
        // music.
        if (c.rate == 44100) {
            effects.push_back(samples);
        }
    }
    // The three effects are different sounds.
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_NE(effects[0], effects[1]);
    EXPECT_NE(effects[1], effects[2]);
    // Vectors of different length are never equal, so this also shows that the first and third
    // effects differ.
    EXPECT_NE(effects[0].size(), effects[2].size());
}

TEST(AssetSoundsTest, MusicIsAudibleThroughoutEachTrack) {
    for (const char* file : {"bgm/title.wav", "bgm/lobby.wav", "bgm/battle.wav"}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = ReadFile(std::string(SKARN_BIN_DIR) + "/" + file);
        const std::optional<WaveFile> wave = ParseWave(bytes);
        ASSERT_TRUE(wave);
        const std::vector<int16_t> samples = Samples(*wave);
        // No stretch of two seconds is silent.
        const size_t window = 2 * wave->format.samplesPerSecond;
        // The windows lie end to end, and a remainder shorter than one window is not measured. At
        // 22050 samples per second a window is 44100 samples, so a track of 31 seconds gets 15
        // checks and its last second none.
        for (size_t begin = 0; begin + window <= samples.size(); begin += window) {
            EXPECT_GT(Peak(samples, begin, begin + window), 1000) << "at sample " << begin;
        }
    }
}

}  // namespace
