#pragma once

#include <filesystem>
#include <vector>

namespace skarn::assets {

// Writes mono samples (-1..1, clipped) as a 16-bit PCM RIFF/WAVE file.
bool WriteWave(const std::filesystem::path& path, const std::vector<float>& samples, int samplesPerSecond);

// Scales samples so that the loudest reaches the given peak.
void Normalise(std::vector<float>& samples, float peak);

}  // namespace skarn::assets
