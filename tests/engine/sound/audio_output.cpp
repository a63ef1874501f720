/*
 * Turns the raw file of the disk audio driver into answers about what was heard. The file is read
 * afresh for each question and cut into 10 ms windows, each of which counts as sounding or silent
 * by its loudest sample. The waiting methods repeat this from a given start frame, pumping between
 * reads, until their condition holds or the deadline passes.
 */
#include "tests/engine/sound/audio_output.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace skarn::test {

namespace {

// About 1 % of full scale, so faint residue does not count as sound.
constexpr int kSoundingLevel = 300;
constexpr auto kDeadline = std::chrono::seconds(20);
constexpr auto kPollPause = std::chrono::milliseconds(20);

bool Sounding(const std::vector<int16_t>& samples, size_t window) {
    // Positions count samples, two to a frame: window 3 covers samples 2646 up to 3528.
    const size_t begin = window * DiskAudioOutput::kWindowFrames * 2;
    const size_t end = std::min(samples.size(), begin + DiskAudioOutput::kWindowFrames * 2);
    for (size_t i = begin; i < end; ++i) {
        if (std::abs(samples[i]) > kSoundingLevel) {
            return true;
        }
    }
    return false;
}

// Runs `check` after each pump until it returns true or the deadline passes.
bool PollUntil(const std::function<bool()>& check, const std::function<void()>& pump) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    // The steady clock keeps the deadline independent of changes to the system time.
    while (std::chrono::steady_clock::now() < deadline) {
        pump();
        if (check()) {
            return true;
        }
        std::this_thread::sleep_for(kPollPause);
    }
    return false;
}

}  // namespace

size_t DiskAudioOutput::FrameCount() const {
    std::error_code error;
    // With the error argument a file that does not exist yet counts as zero frames instead of
    // throwing.
    const auto size = std::filesystem::file_size(file_, error);
    return error ? 0 : static_cast<size_t>(size / 4);
}

std::vector<int16_t> DiskAudioOutput::SamplesFrom(size_t frame) const {
    std::ifstream in(file_, std::ios::binary);
    // A start beyond the end makes the first read fail, which gives an empty result.
    in.seekg(static_cast<std::streamoff>(frame * 4));
    std::vector<int16_t> samples;
    int16_t sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
        samples.push_back(sample);
    }
    return samples;
}

int DiskAudioOutput::WaitForSoundThenSilence(size_t frame, int silentWindows,
                                             const std::function<void()>& pump) const {
    int sounding = -1;
    PollUntil(
        [&] {
            const std::vector<int16_t> samples = SamplesFrom(frame);
            // The division drops a last window that is still being written.
            const size_t windows = samples.size() / (kWindowFrames * 2);
            int count = 0;
            int silentRun = 0;
            // Each poll counts again from the start frame. Silence before the first sound is
            // ignored, and a gap shorter than `silentWindows` only resets the run, so the count
            // spans such gaps.
            for (size_t window = 0; window < windows; ++window) {
                if (Sounding(samples, window)) {
                    ++count;
                    silentRun = 0;
                } else if (count > 0 && ++silentRun >= silentWindows) {
                    sounding = count;
                    return true;
                }
            }
            return false;
        },
        pump);
    return sounding;
}

bool DiskAudioOutput::WaitForSoundingWindows(size_t frame, int windows,
                                             const std::function<void()>& pump) const {
    return PollUntil(
        [&] {
            const std::vector<int16_t> samples = SamplesFrom(frame);
            int count = 0;
            for (size_t window = 0; window < samples.size() / (kWindowFrames * 2); ++window) {
                count += Sounding(samples, window) ? 1 : 0;
            }
            // The sounding windows need not be adjacent.
            return count >= windows;
        },
        pump);
}

int DiskAudioOutput::Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (const int16_t sample : samples) {
        // Widened to int, the lowest sample -32768 gives 32768, which 16 bits could not hold.
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

}  // namespace skarn::test
