/*
 * Assembles RIFF images with WaveBuilder, hands them to ParseWave and checks which are refused and
 * what the accepted ones yield. Cases() supplies a table of layouts, and one test walks it,
 * comparing the tag, the extra size, the sub-format tag and the samples. A second test covers the
 * numeric format fields that the table leaves out. The images draw on the shared kSamples and
 * kPcm, so one comparison against kSamples serves every accepted layout.
 */
#include "engine/sound/wave_file.h"

#include <gtest/gtest.h>

#include "tests/engine/sound/wave_builder.h"

namespace skarn::engine {

namespace {

using skarn::test::FormatBody;
using skarn::test::WaveBuilder;

// Eight different values, so samples cut at the wrong offset show up in the comparison and not
// only in the size.
const std::vector<uint8_t> kSamples = {1, 2, 3, 4, 5, 6, 7, 8};
// Stereo 16-bit gives a block align of 2 * 16 / 8 = 4 bytes, so kSamples holds two whole frames.
const std::vector<uint8_t> kPcm = FormatBody(WaveFormat::kTagPcm, 2, 44100, 16, 16);

// One image and its expected outcome. A refused case stops at parses, because the test does not
// look at the remaining fields for it.
struct ParseCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool parses;
    uint16_t tag = 0;
    uint16_t extraSize = 0;
    uint16_t subFormatTag = 0;
    size_t sampleBytes = 0;
};

// Bytes() writes the true RIFF size into each image of eight bytes or more, so a wrong outer size
// is not the cause of any refusal here. The stated chunk sizes are what vary: "data runs past the
// end" claims 9 bytes and supplies 8.
std::vector<ParseCase> Cases() {
    return {
        {"pcm", WaveBuilder().Header().Chunk("fmt ", kPcm).Chunk("data", kSamples).Bytes(), true, 1, 0, 0, 8},
        {"pcm with a larger format block takes no extra bytes",
         WaveBuilder()
             .Header()
             .Chunk("fmt ", FormatBody(1, 2, 44100, 16, 18))
             .Chunk("data", kSamples)
             .Bytes(),
         true, 1, 0, 0, 8},
        {"extensible",
         WaveBuilder()
             .Header()
             .Chunk("fmt ", FormatBody(WaveFormat::kTagExtensible, 2, 48000, 16, 40, 1))
             .Chunk("data", kSamples)
             .Bytes(),
         true, WaveFormat::kTagExtensible, 22, 1, 8},
        {"extensible format block too short",
         WaveBuilder()
             .Header()
             .Chunk("fmt ", FormatBody(WaveFormat::kTagExtensible, 2, 48000, 16, 18))
             .Chunk("data", kSamples)
             .Bytes(),
         false},
        {"other tag keeps its own extra size",
         WaveBuilder()
             .Header()
             .Chunk("fmt ", FormatBody(3, 1, 22050, 32, 18))
             .Chunk("data", kSamples)
             .Bytes(),
         true, 3, 0, 0, 8},
        {"other tag whose extra size runs past its block",
         WaveBuilder()
             .Header()
             .Chunk("fmt ",
                    [] {
                        // An 18-byte block ends right after its two-byte extra size field, which
                        // FormatBody leaves at zero for this tag.
                        std::vector<uint8_t> body = FormatBody(2, 1, 22050, 4, 18);
                        // Claims 32 extra bytes where the block has none left, so the stated size
                        // must be checked against the block.
                        body[16] = 32;
                        return body;
                    }())
             .Chunk("data", kSamples)
             .Bytes(),
         false},
        {"unknown chunks are skipped",
         WaveBuilder()
             .Header()
             .Chunk("LIST", {9, 9, 9, 9})
             .Chunk("fmt ", kPcm)
             .Chunk("fact", {0, 0, 0, 0})
             .Chunk("data", kSamples)
             .Bytes(),
         true, 1, 0, 0, 8},
        {"odd-sized chunk is padded",
         WaveBuilder()
             .Header()
             .Chunk("note", {7, 7, 7, 0}, 3)
             .Chunk("fmt ", kPcm)
             .Chunk("data", kSamples)
             .Bytes(),
         true, 1, 0, 0, 8},
        {"data before fmt", WaveBuilder().Header().Chunk("data", kSamples).Chunk("fmt ", kPcm).Bytes(),
         false},
        {"no fmt at all", WaveBuilder().Header().Chunk("data", kSamples).Bytes(), false},
        {"no data chunk", WaveBuilder().Header().Chunk("fmt ", kPcm).Bytes(), false},
        {"empty data chunk", WaveBuilder().Header().Chunk("fmt ", kPcm).Chunk("data", {}).Bytes(), false},
        {"data runs past the end",
         WaveBuilder().Header().Chunk("fmt ", kPcm).Chunk("data", kSamples, 9).Bytes(), false},
        {"skipped chunk runs past the end",
         WaveBuilder().Header().Chunk("LIST", {1, 2}, 0xFFFFFFF0u).Chunk("fmt ", kPcm).Bytes(), false},
        {"fmt runs past the end", WaveBuilder().Header().Chunk("fmt ", kPcm, 400).Bytes(), false},
        {"format block shorter than 16", WaveBuilder().Header().Chunk("fmt ", {1, 0, 2, 0}).Bytes(), false},
        {"truncated chunk header", WaveBuilder().Header().Chunk("fmt ", kPcm).Raw("dat").Bytes(), false},
        {"not RIFF",
         WaveBuilder().Raw("RIFX").U32(0).Raw("WAVE").Chunk("fmt ", kPcm).Chunk("data", kSamples).Bytes(),
         false},
        {"RIFF but not WAVE",
         WaveBuilder().Raw("RIFF").U32(0).Raw("AVI ").Chunk("fmt ", kPcm).Chunk("data", kSamples).Bytes(),
         false},
        {"shorter than the header", WaveBuilder().Raw("RIFF").U32(4).Bytes(), false},
        {"empty", {}, false},
    };
}

// The vector returned by Cases() lives until the loop ends, so c.bytes outlives the wave parsed
// from it.
TEST(WaveFileTest, ParsesOrRefusesEachLayout) {
    for (const ParseCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::optional<WaveFile> wave = ParseWave(c.bytes);
        // A mismatch ends the whole test, so an empty result past this point is an expected
        // refusal.
        ASSERT_EQ(wave.has_value(), c.parses);
        if (!wave) {
            continue;
        }
        EXPECT_EQ(wave->format.formatTag, c.tag);
        EXPECT_EQ(wave->format.extraSize, c.extraSize);
        EXPECT_EQ(wave->format.subFormatTag, c.subFormatTag);
        ASSERT_EQ(wave->samples.size(), c.sampleBytes);
        EXPECT_EQ(std::vector<uint8_t>(wave->samples.begin(), wave->samples.end()), kSamples);
    }
}

TEST(WaveFileTest, ReadsTheFormatFields) {
    // 8-bit stereo at 22050 Hz: the block align is 2 * 8 / 8 = 2 and the byte rate is 22050 * 2 =
    // 44100.
    const std::vector<uint8_t> bytes =
        WaveBuilder().Header().Chunk("fmt ", FormatBody(1, 2, 22050, 8, 16)).Chunk("data", kSamples).Bytes();
    const std::optional<WaveFile> wave = ParseWave(bytes);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->format.channels, 2);
    EXPECT_EQ(wave->format.samplesPerSecond, 22050u);
    EXPECT_EQ(wave->format.averageBytesPerSecond, 44100u);
    EXPECT_EQ(wave->format.blockAlign, 2);
    EXPECT_EQ(wave->format.bitsPerSample, 8);
}

}  // namespace

}  // namespace skarn::engine
