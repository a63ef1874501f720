#pragma once

// Engine-internal: turns parsed WAV samples into the mixer device's format.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/sound/wave_file.h"

namespace skarn::engine {

struct DeviceFormat {
    int samplesPerSecond = 0;
    uint16_t sampleFormat = 0;  // an SDL audio format value
    int channels = 0;
};

// Empty when the samples' encoding is not linear PCM or float that the mixer can convert.
std::optional<std::vector<uint8_t>> ConvertToDevice(const WaveFile& wave, const DeviceFormat& device);

}  // namespace skarn::engine
