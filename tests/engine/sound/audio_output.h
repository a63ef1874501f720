#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace skarn::test {

// Reads what SDL's disk audio driver has written: interleaved 16-bit stereo at 44.1 kHz.
class DiskAudioOutput {
public:
    static constexpr int kRate = 44100;
    // 10 ms windows of sound or silence.
    static constexpr int kWindowFrames = kRate / 100;

    explicit DiskAudioOutput(std::filesystem::path file) : file_(std::move(file)) {}

    // Frames written so far; a later read starts from here.
    size_t FrameCount() const;
    // Left and right samples from the given frame on.
    std::vector<int16_t> SamplesFrom(size_t frame) const;

    // Waits (running `pump` meanwhile) until the output after `frame` holds sound followed by
    // `silentWindows` silent windows; returns the number of sounding windows, or -1 on time-out.
    int WaitForSoundThenSilence(size_t frame, int silentWindows, const std::function<void()>& pump) const;
    // Waits until the output after `frame` holds at least `windows` sounding windows.
    bool WaitForSoundingWindows(size_t frame, int windows, const std::function<void()>& pump) const;

    static int Peak(const std::vector<int16_t>& samples);

private:
    std::filesystem::path file_;
};

}  // namespace skarn::test
