/*
 * Turns float samples into a WAVE file and scales them to a chosen peak. WriteWave builds the
 * header and samples in one byte buffer and writes it in a single call; Normalise works in place
 * and is independent of it.
 */
#include "assets/generator/wave_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "assets/generator/little_endian.h"

namespace skarn::assets {

namespace {

// Copies exactly four characters without the terminator, which is why "fmt " carries a space.
void PutId(std::vector<uint8_t>& out, const char* id) {
    out.insert(out.end(), id, id + 4);
}

}  // namespace

bool WriteWave(const std::filesystem::path& path, const std::vector<float>& samples, int samplesPerSecond) {
    constexpr uint32_t kFormatSize = 16;
    constexpr uint16_t kPcm = 1;
    constexpr uint16_t kBytesPerSample = 2;
    const auto dataBytes = static_cast<uint32_t>(samples.size() * kBytesPerSample);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutId(out, "RIFF");
    // Counts everything after this field: 36 bytes of headers plus the data. For 100 samples that
    // is 236, in a file of 244 bytes.
    PutU32(out, 4 + 8 + kFormatSize + 8 + dataBytes);
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    PutU32(out, kFormatSize);
    PutU16(out, kPcm);
    PutU16(out, 1);
    PutU32(out, static_cast<uint32_t>(samplesPerSecond));
    PutU32(out, static_cast<uint32_t>(samplesPerSecond) * kBytesPerSample);
    PutU16(out, kBytesPerSample);
    PutU16(out, 16);
    PutId(out, "data");
    PutU32(out, dataBytes);
    for (const float sample : samples) {
        // Clamping first keeps the value within int16_t. Full scale gives 32767 or -32767, and 0.5
        // gives 16384.
        const auto value = static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
        PutU16(out, static_cast<uint16_t>(value));
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // False also when the file could not be opened, since the failed state outlasts the write.
    return static_cast<bool>(file);
}

void Normalise(std::vector<float>& samples, float peak) {
    float loudest = 0.0f;
    for (const float sample : samples) {
        loudest = std::max(loudest, std::fabs(sample));
    }
    // Silent or empty input stays as it is, which avoids dividing by zero.
    if (loudest > 0.0f) {
        for (float& sample : samples) {
            sample *= peak / loudest;
        }
    }
}

}  // namespace skarn::assets
