/*
 * Converts the samples of a parsed WAV file to the mixer device's rate, sample format and channel
 * count. ConvertToDevice checks the header, cuts the data to whole frames, widens packed 24-bit
 * samples and sends the result through an SDL audio stream. A failure at any of these steps gives
 * an empty result.
 */
#include "engine/sound/sample_conversion.h"

#include <SDL.h>

#include <memory>

namespace skarn::engine {

namespace {

constexpr int kMaxChannels = 8;
constexpr uint16_t kPackedBits = 24;

uint16_t EncodingTag(const WaveFormat& format) {
    // An extensible header names its real encoding in the sub-format.
    return format.formatTag == WaveFormat::kTagExtensible ? format.subFormatTag : format.formatTag;
}

std::optional<SDL_AudioFormat> SourceFormat(const WaveFormat& format) {
    const uint16_t tag = EncodingTag(format);
    if (tag == WaveFormat::kTagFloat && format.bitsPerSample == 32) {
        return AUDIO_F32LSB;
    }
    if (tag != WaveFormat::kTagPcm) {
        return std::nullopt;
    }
    switch (format.bitsPerSample) {
        case 8:
            return AUDIO_U8;
        case 16:
            return AUDIO_S16LSB;
        // 24-bit input shares the 32-bit format because ConvertToDevice widens it before SDL sees
        // it.
        case kPackedBits:
        case 32:
            return AUDIO_S32LSB;
        default:
            return std::nullopt;
    }
}

// SDL has no packed 24-bit samples: widen them to 32 bits.
std::vector<uint8_t> WidenPacked24(std::span<const uint8_t> samples) {
    std::vector<uint8_t> wide;
    wide.reserve(samples.size() / 3 * 4);
    for (size_t i = 0; i + 3 <= samples.size(); i += 3) {
        // The zero becomes the low byte of a little-endian 32-bit value: 01 02 03 turns into 00 01
        // 02 03. This multiplies the sample by 256 and keeps its sign bit on top.
        wide.push_back(0);
        wide.insert(wide.end(), samples.begin() + static_cast<std::ptrdiff_t>(i),
                    samples.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    return wide;
}

struct StreamDeleter {
    void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};

}  // namespace

std::optional<std::vector<uint8_t>> ConvertToDevice(const WaveFile& wave, const DeviceFormat& device) {
    const WaveFormat& format = wave.format;
    const std::optional<SDL_AudioFormat> source = SourceFormat(format);
    // The block size must match the other fields: 16-bit stereo needs 2 * 16 / 8 = 4. As
    // SourceFormat admits no sample below 8 bits, this also keeps the division below from dividing
    // by zero.
    if (!source || format.channels < 1 || format.channels > kMaxChannels || format.samplesPerSecond == 0 ||
        format.blockAlign != format.channels * format.bitsPerSample / 8) {
        return std::nullopt;
    }
    // Drops an incomplete last frame: 10 bytes with a block size of 4 become 8.
    const size_t wholeFrames = wave.samples.size() / format.blockAlign * format.blockAlign;
    std::span<const uint8_t> samples = wave.samples.first(wholeFrames);
    std::vector<uint8_t> widened;
    if (format.bitsPerSample == kPackedBits) {
        widened = WidenPacked24(samples);
        // The span now views the local vector, which therefore has to live until the stream has
        // taken the data.
        samples = widened;
    }
    if (samples.empty()) {
        return std::nullopt;
    }
    std::unique_ptr<SDL_AudioStream, StreamDeleter> stream(SDL_NewAudioStream(
        *source, static_cast<Uint8>(format.channels), static_cast<int>(format.samplesPerSecond),
        device.sampleFormat, static_cast<Uint8>(device.channels), device.samplesPerSecond));
    // Without the flush, the stream could hold back the last samples while waiting for more input
    // to resample.
    if (!stream || SDL_AudioStreamPut(stream.get(), samples.data(), static_cast<int>(samples.size())) != 0 ||
        SDL_AudioStreamFlush(stream.get()) != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> converted(static_cast<size_t>(SDL_AudioStreamAvailable(stream.get())));
    const int got = SDL_AudioStreamGet(stream.get(), converted.data(), static_cast<int>(converted.size()));
    if (got <= 0) {
        return std::nullopt;
    }
    // Trims the buffer to the bytes actually delivered.
    converted.resize(static_cast<size_t>(got));
    return converted;
}

}  // namespace skarn::engine
