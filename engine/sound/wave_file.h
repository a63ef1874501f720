#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace skarn::engine {

// The format block of a RIFF/WAVE file as the mixer needs it.
struct WaveFormat {
    static constexpr uint16_t kTagPcm = 1;
    static constexpr uint16_t kTagFloat = 3;
    static constexpr uint16_t kTagExtensible = 0xFFFE;

    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    // Bytes of format-specific data after the basic block (22 for the extensible layout).
    uint16_t extraSize = 0;
    // The first two bytes of the extensible layout's sub-format identifier (a plain tag); 0 otherwise.
    uint16_t subFormatTag = 0;
};

// A parsed file: its format and a view of its sample bytes inside the parsed buffer.
struct WaveFile {
    WaveFormat format;
    std::span<const uint8_t> samples;
};

// Walks the chunks of a RIFF/WAVE image; empty when it is not RIFF/WAVE, has no "fmt " chunk before its
// "data" chunk, has a chunk running past its end, a format block too short for its tag, or no samples.
std::optional<WaveFile> ParseWave(std::span<const uint8_t> bytes);

}  // namespace skarn::engine
