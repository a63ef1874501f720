#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace skarn::test {

// Builds RIFF images chunk by chunk, well formed or not, for the sound tests.
class WaveBuilder {
public:
    WaveBuilder& Raw(const std::string& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    WaveBuilder& U16(uint16_t value) {
        bytes_.push_back(static_cast<uint8_t>(value));
        bytes_.push_back(static_cast<uint8_t>(value >> 8));
        return *this;
    }
    WaveBuilder& U32(uint32_t value) {
        U16(static_cast<uint16_t>(value));
        return U16(static_cast<uint16_t>(value >> 16));
    }
    WaveBuilder& Header() { return Raw("RIFF").U32(0).Raw("WAVE"); }
    // A chunk whose stated size may differ from the bytes that follow it.
    WaveBuilder& Chunk(const std::string& id, const std::vector<uint8_t>& body, uint32_t statedSize) {
        Raw(id).U32(statedSize);
        bytes_.insert(bytes_.end(), body.begin(), body.end());
        return *this;
    }
    WaveBuilder& Chunk(const std::string& id, const std::vector<uint8_t>& body) {
        return Chunk(id, body, static_cast<uint32_t>(body.size()));
    }
    // The bytes as written, for a chunk body.
    const std::vector<uint8_t>& Body() const { return bytes_; }
    // The bytes of a whole file, with the RIFF size filled in.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> bytes = bytes_;
        if (bytes.size() >= 8) {
            const uint32_t riffSize = static_cast<uint32_t>(bytes.size() - 8);
            for (int i = 0; i < 4; ++i) {
                bytes[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
            }
        }
        return bytes;
    }

private:
    std::vector<uint8_t> bytes_;
};

// A format block of the given tag and size; the extensible layout gets its sub-format tag at byte 24.
inline std::vector<uint8_t> FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                       size_t size, uint16_t subFormatTag = 0) {
    WaveBuilder body;
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
    body.U16(tag).U16(channels).U32(rate).U32(rate * blockAlign).U16(blockAlign).U16(bits);
    std::vector<uint8_t> bytes = body.Body();
    bytes.resize(size, 0);
    if (size >= 18 && tag == 0xFFFE) {
        bytes[16] = 22;
        bytes[18] = static_cast<uint8_t>(bits);
        bytes[24] = static_cast<uint8_t>(subFormatTag);
        bytes[25] = static_cast<uint8_t>(subFormatTag >> 8);
    }
    return bytes;
}

// Mono 16-bit samples of a sine at the given peak (0..1).
inline std::vector<uint8_t> SineSamples(uint32_t rate, double seconds, double frequency, double peak) {
    const size_t count = static_cast<size_t>(rate * seconds);
    std::vector<uint8_t> bytes;
    bytes.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        const double value =
            peak * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate);
        const auto sample = static_cast<int16_t>(std::lround(value * 32767.0));
        bytes.push_back(static_cast<uint8_t>(sample));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
    }
    return bytes;
}

// A playable mono 16-bit PCM file of a sine.
inline std::vector<uint8_t> SineWave(uint32_t rate, double seconds, double frequency, double peak) {
    return WaveBuilder()
        .Header()
        .Chunk("fmt ", FormatBody(1, 1, rate, 16, 16))
        .Chunk("data", SineSamples(rate, seconds, frequency, peak))
        .Bytes();
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace skarn::test
