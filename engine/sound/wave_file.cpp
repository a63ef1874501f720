/*
 * Reads an in-memory RIFF/WAVE image without copying it: ParseWave checks the file header, then
 * steps from chunk to chunk, handing the format chunk to ReadFormat and stopping at the first data
 * chunk. Multi-byte fields are put together byte by byte, so neither alignment nor the host's byte
 * order matters. The returned samples are a view into the caller's buffer, which has to outlive
 * them.
 */
#include "engine/sound/wave_file.h"

#include <cstring>

namespace skarn::engine {

namespace {

constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kFirstChunkOffset = 12;
constexpr size_t kBasicFormatSize = 16;
constexpr size_t kExtraSizeFieldEnd = 18;
constexpr size_t kExtensibleFormatSize = 40;
constexpr size_t kSubFormatOffset = 24;

uint16_t ReadU16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint32_t ReadU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

bool HasId(const uint8_t* at, const char* id) {
    return std::memcmp(at, id, 4) == 0;
}

// Takes the basic block, and for the extensible layout its first 40 bytes, as the sound buffer would.
std::optional<WaveFormat> ReadFormat(std::span<const uint8_t> chunk) {
    if (chunk.size() < kBasicFormatSize) {
        return std::nullopt;
    }
    const uint8_t* at = chunk.data();
    WaveFormat format;
    format.formatTag = ReadU16(at);
    format.channels = ReadU16(at + 2);
    format.samplesPerSecond = ReadU32(at + 4);
    format.averageBytesPerSecond = ReadU32(at + 8);
    format.blockAlign = ReadU16(at + 12);
    format.bitsPerSample = ReadU16(at + 14);
    if (format.formatTag == WaveFormat::kTagExtensible) {
        if (chunk.size() < kExtensibleFormatSize) {
            return std::nullopt;
        }
        // The extensible layout is cut to its first 40 bytes, so the extra size is 40 - 18 = 22
        // whatever the file's own field says.
        format.extraSize = static_cast<uint16_t>(kExtensibleFormatSize - kExtraSizeFieldEnd);
        format.subFormatTag = ReadU16(at + kSubFormatOffset);
    } else if (format.formatTag != WaveFormat::kTagPcm && chunk.size() >= kExtraSizeFieldEnd) {
        // A non-PCM block of 16 or 17 bytes has no room for the size field and keeps 0; a longer
        // one must hold what it announces: with 32 extra bytes, 50 bytes pass and 49 do not.
        format.extraSize = ReadU16(at + kBasicFormatSize);
        if (kExtraSizeFieldEnd + format.extraSize > chunk.size()) {
            return std::nullopt;
        }
    }
    return format;
}

}  // namespace

std::optional<WaveFile> ParseWave(std::span<const uint8_t> bytes) {
    if (bytes.size() < kFirstChunkOffset || !HasId(bytes.data(), "RIFF") ||
        !HasId(bytes.data() + 8, "WAVE")) {
        return std::nullopt;
    }
    std::optional<WaveFormat> format;
    size_t offset = kFirstChunkOffset;
    while (offset + kChunkHeaderSize <= bytes.size()) {
        const uint8_t* header = bytes.data() + offset;
        const size_t size = ReadU32(header + 4);
        const size_t dataOffset = offset + kChunkHeaderSize;
        // The loop condition keeps dataOffset within the buffer, so this subtraction cannot wrap,
        // whereas adding a size near 4 GiB to dataOffset could where size_t has 32 bits.
        if (size > bytes.size() - dataOffset) {
            return std::nullopt;
        }
        const std::span<const uint8_t> chunk = bytes.subspan(dataOffset, size);
        if (HasId(header, "data")) {
            if (!format || chunk.empty()) {
                return std::nullopt;
            }
            return WaveFile{*format, chunk};
        }
        if (HasId(header, "fmt ")) {
            format = ReadFormat(chunk);
            if (!format) {
                return std::nullopt;
            }
        }
        // RIFF pads odd-sized chunks to an even length.
        offset = dataOffset + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace skarn::engine
