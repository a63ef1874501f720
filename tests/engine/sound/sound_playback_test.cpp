// The sound and music workers on the real mixer, with SDL's disk audio driver writing what would be heard
// into a file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/text/text_table.h"
#include "engine/app/application.h"
#include "engine/app/platform.h"
#include "engine/sound/audio.h"
#include "engine/sound/sound.h"
#include "tests/engine/sound/audio_output.h"
#include "tests/engine/sound/wave_builder.h"
#include "tests/support/temp_dir.h"

namespace skarn::engine {

namespace {

using skarn::test::DiskAudioOutput;

// Fraction of full scale. Two voices together would reach 0.6, still below clipping, so doubled
// playback shows in the peak.
constexpr double kTonePeak = 0.3;
// 20 windows are 200 ms of silence, long enough to tell the end of a sound from a short gap.
constexpr int kSilenceAfterSound = 20;

struct Box {
    unsigned style;
    std::string caption;
    std::string text;
};

// One window, one audio device and one output file serve all tests of the suite. The file keeps
// growing, so each test notes FrameCount before it plays and looks only at what follows.
class SoundPlaybackTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new skarn::test::TempDir();
        // The drivers and the output file are chosen through the environment, which has to be set
        // before the devices and workers start.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", OutputPath().c_str(), 1);
        boxes_ = new std::vector<Box>();
        // Boxes are recorded and answered at once, so a test can check that none appeared and is
        // not held up by one.
        skarn::engine::SetMessageBoxHandler([](unsigned style, const char* caption, const char* text) {
            boxes_->push_back({style, caption, text});
            return MessageBoxAnswer::kOk;
        });
        CApplication::SetScreenSize(64, 64);
        CApplication::SetWindowed(true);
        CApplication::SetDevices(DeviceFlags::kSound | DeviceFlags::kMusic);
        ASSERT_TRUE(CApplication::CreateWindowAndDevices());
        StartWorkers();
        skarn::test::WriteFile(Path("tone.wav"), skarn::test::SineWave(22050, 0.3, 440.0, kTonePeak));
        skarn::test::WriteFile(Path("music.wav"), skarn::test::SineWave(44100, 0.25, 330.0, kTonePeak));
    }

    static void TearDownTestSuite() {
        // The workers stop before the application they run on shuts down. The handler is removed
        // before the vector it writes to is deleted, and the folder goes last because the output
        // file lies in it.
        StopWorkers();
        CApplication::Shutdown();
        skarn::engine::SetMessageBoxHandler(nullptr);
        delete boxes_;
        delete folder_;
    }

    static void StartWorkers() {
        CSound::StartWorker();
        CAudio::StartWorker();
    }
    static void StopWorkers() {
        CAudio::StopWorker();
        CSound::StopWorker();
    }

    static std::string Path(const char* name) { return (folder_->Path() / name).string(); }
    static std::string OutputPath() { return Path("output.raw"); }
    // Passed to the waiting methods so that messages for the main thread, such as the end of a
    // music track, are handled while a test waits.
    static void Pump() { skarn::engine::PumpMessages(); }

    DiskAudioOutput output_{OutputPath()};

    static skarn::test::TempDir* folder_;
    static std::vector<Box>* boxes_;
};

skarn::test::TempDir* SoundPlaybackTest::folder_ = nullptr;
std::vector<Box>* SoundPlaybackTest::boxes_ = nullptr;

TEST_F(SoundPlaybackTest, PlayPostedRightAfterTheLoadSoundsInTheOutput) {
    const size_t start = output_.FrameCount();
    CSound* sound = CSound::Load(Path("tone.wav").c_str());
    // Posted without waiting for the load: the queue keeps the order, so the sound is loaded by
    // the time this runs.
    CSound::PostPlay(sound, 0);
    const int windows = output_.WaitForSoundThenSilence(start, kSilenceAfterSound, Pump);
    // 0.3 s of tone.
    EXPECT_GE(windows, 25);
    // 0.3 s is 30 windows; the margin allows for partly filled windows at both ends and a quiet
    // start or finish.
    EXPECT_LE(windows, 35);
    const int peak = DiskAudioOutput::Peak(output_.SamplesFrom(start));
    // Expects about 9830, give or take 3277.
    EXPECT_NEAR(peak, kTonePeak * 32767, 0.1 * 32767);
    EXPECT_TRUE(sound->IsLoaded());
    EXPECT_FALSE(sound->IsPlaying());
    CSound::PostRelease(sound);
}

TEST_F(SoundPlaybackTest, PlayingTwiceRestartsTheOneVoice) {
    CSound* sound = CSound::Load(Path("tone.wav").c_str());
    // With the load finished, the start frame is taken just before the three plays.
    CSound::WaitUntilIdle();
    const size_t start = output_.FrameCount();
    CSound::PostPlay(sound, 0);
    CSound::PostPlay(sound, 0);
    CSound::PostPlay(sound, 0);
    const int windows = output_.WaitForSoundThenSilence(start, kSilenceAfterSound, Pump);
    // The last restart still plays the whole tone, so at least its length must be heard.
    EXPECT_GE(windows, 25);
    // Two voices at once would add up to twice the peak.
    EXPECT_LT(DiskAudioOutput::Peak(output_.SamplesFrom(start)), 1.3 * kTonePeak * 32767);
    CSound::PostRelease(sound);
}

// Volume and pan are posted before the first play and must hold for it, and still after a pause.
TEST_F(SoundPlaybackTest, StopPauseVolumeAndPan) {
    CSound* sound = CSound::Load(Path("tone.wav").c_str());
    CSound::PostSetVolume(sound, 60.0f);
    CSound::PostSetPan(sound, -100.0f);
    // With 1 the tone repeats. The 30 windows awaited below are as long as the whole tone, part of
    // which has been played by then.
    CSound::PostPlay(sound, 1);
    CSound::WaitUntilIdle();
    EXPECT_TRUE(sound->IsPlaying());
    // The same command pauses and resumes, so two of them bring the sound back to playing.
    CSound::PostTogglePause(sound);
    CSound::WaitUntilIdle();
    EXPECT_FALSE(sound->IsPlaying());
    CSound::PostTogglePause(sound);
    CSound::WaitUntilIdle();
    EXPECT_TRUE(sound->IsPlaying());
    // Measured from after the resume, so the peaks show that the pause kept volume and pan.
    const size_t start = output_.FrameCount();
    ASSERT_TRUE(output_.WaitForSoundingWindows(start, 30, Pump));
    CSound::PostStop(sound);
    CSound::WaitUntilIdle();
    EXPECT_FALSE(sound->IsPlaying());

    // -1599 hundredths of a decibel is a gain of 0.159; full pan to the left silences the right.
    const std::vector<int16_t> samples = output_.SamplesFrom(start);
    std::vector<int16_t> left;
    std::vector<int16_t> right;
    // Samples alternate left and right. The bound leaves out a left sample whose right partner is
    // not written yet.
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        left.push_back(samples[i]);
        right.push_back(samples[i + 1]);
    }
    // 0.159 of the tone's peak is about 1563, with a tolerance of 983.
    EXPECT_NEAR(DiskAudioOutput::Peak(left), 0.159 * kTonePeak * 32767, 0.03 * 32767);
    EXPECT_LT(DiskAudioOutput::Peak(right), 20);
    CSound::PostRelease(sound);
}

TEST_F(SoundPlaybackTest, ReleasePostedRightAfterTheLoadRunsAfterIt) {
    // Releases posted by earlier tests may still be queued; letting them run first gives a steady
    // count to compare with.
    CSound::WaitUntilIdle();
    const int before = CSound::ObjectCount();
    CSound* released = CSound::Load(Path("tone.wav").c_str());
    CSound::PostRelease(released);
    // Commands for a sound already released are skipped.
    CSound::PostPlay(released, 0);
    CSound* next = CSound::Load(Path("tone.wav").c_str());
    CSound::WaitUntilIdle();
    // One object more, not two: the first was released and only `next` remains.
    EXPECT_EQ(CSound::ObjectCount(), before + 1);
    EXPECT_TRUE(next->IsLoaded());
    CSound::PostRelease(next);
    CSound::WaitUntilIdle();
    EXPECT_EQ(CSound::ObjectCount(), before);
}

TEST_F(SoundPlaybackTest, BadFilesLeaveTheSoundUnloadedAndSilent) {
    // A RIFF header of type AVI where a wave file has WAVE, so the file opens but its content is
    // refused.
    skarn::test::WriteFile(Path("bad.wav"), {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '});
    const size_t boxesBefore = boxes_->size();
    // Each path fails in its own way, yet the later commands must pass over the unloaded sound
    // without starting it.
    for (const std::string& path :
         {Path("missing.wav"), Path("bad.wav"), std::string(), folder_->Path().string()}) {
        SCOPED_TRACE(path);
        CSound* sound = CSound::Load(path.c_str());
        CSound::PostSetVolume(sound, 70.0f);
        CSound::PostPlay(sound, 1);
        CSound::WaitUntilIdle();
        EXPECT_FALSE(sound->IsLoaded());
        EXPECT_FALSE(sound->IsPlaying());
        CSound::PostRelease(sound);
    }
    // A null sound is accepted and ignored.
    CSound::PostPlay(nullptr, 0);
    CSound::PostRelease(nullptr);
    EXPECT_EQ(boxes_->size(), boxesBefore);
}

TEST_F(SoundPlaybackTest, MusicWithTheLoopFlagRestartsAtItsEnd) {
    CAudio* music = CAudio::Load(Path("music.wav").c_str());
    CAudio::PostSetVolume(music, 100.0f);
    CAudio::WaitUntilIdle();
    ASSERT_TRUE(music->IsLoaded());
    const size_t start = output_.FrameCount();
    CAudio::PostPlay(music, 1);
    // 0.25 s a round: three rounds only come from restarts at the end.
    ASSERT_TRUE(output_.WaitForSoundingWindows(start, 70, Pump));
    EXPECT_TRUE(music->IsPlaying());
    CAudio::PostStop(music);
    CAudio::WaitUntilIdle();
    EXPECT_FALSE(music->IsPlaying());
    CAudio::PostRelease(music);
}

TEST_F(SoundPlaybackTest, MusicWithoutTheLoopFlagStopsAtItsEnd) {
    CAudio* music = CAudio::Load(Path("music.wav").c_str());
    CAudio::WaitUntilIdle();
    const size_t start = output_.FrameCount();
    CAudio::PostPlay(music, 0);
    const int windows = output_.WaitForSoundThenSilence(start, kSilenceAfterSound, Pump);
    // 0.25 s is 25 windows, with five either way for the edges.
    EXPECT_GE(windows, 20);
    EXPECT_LE(windows, 30);
    // The end reached the main thread, which stopped the track.
    for (int i = 0; i < 100 && music->IsPlaying(); ++i) {
        Pump();
    }
    EXPECT_FALSE(music->IsPlaying());
    // And it plays again from its start.
    const size_t again = output_.FrameCount();
    CAudio::PostPlay(music, 0);
    EXPECT_GE(output_.WaitForSoundThenSilence(again, kSilenceAfterSound, Pump), 20);
    CAudio::PostRelease(music);
}

TEST_F(SoundPlaybackTest, MusicFolderWithoutANameFailsSilently) {
    const size_t boxesBefore = boxes_->size();
    // The path ends in its folder and names no file, so there is nothing to load.
    CAudio* music = CAudio::Load("bgm/");
    CAudio::PostSetVolume(music, 60.0f);
    CAudio::PostPlay(music, 1);
    CAudio::WaitUntilIdle();
    EXPECT_FALSE(music->IsLoaded());
    EXPECT_FALSE(music->IsPlaying());
    CAudio::PostRelease(music);
    CAudio::WaitUntilIdle();
    EXPECT_EQ(boxes_->size(), boxesBefore);
}

TEST_F(SoundPlaybackTest, WithoutAnAudioDeviceOneWarningSaysWhyAndLoadsFail) {
    // The workers are restarted because the driver name is read when they open the audio device,
    // not while they run.
    StopWorkers();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const size_t boxesBefore = boxes_->size();
    // The warning text follows the language setting, so English is chosen for the comparison and
    // Japanese set again afterwards.
    skarn::text::SetLanguage(skarn::text::Language::kEnglish);
    testing::internal::CaptureStderr();
    StartWorkers();
    const std::string warning = testing::internal::GetCapturedStderr();
    skarn::text::SetLanguage(skarn::text::Language::kJapanese);
    EXPECT_EQ(boxes_->size(), boxesBefore) << "the game goes on silent without a box";
    EXPECT_NE(warning.find("Could not open the audio device"), std::string::npos) << warning;
    EXPECT_NE(warning.find("no-such-driver"), std::string::npos) << "SDL's own reason: " << warning;
    // The first line break must be the last character, which also shows that the two workers
    // together print a single warning. An empty text would pass here, as size() - 1 wraps round to
    // npos; the checks above rule that out.
    EXPECT_EQ(warning.find('\n'), warning.size() - 1) << "one line: " << warning;

    CSound* sound = CSound::Load(Path("tone.wav").c_str());
    CAudio* music = CAudio::Load(Path("music.wav").c_str());
    CSound::PostPlay(sound, 0);
    CAudio::PostPlay(music, 1);
    // Both queues are drained so that the failed loads and the plays after them have run before
    // the state is read.
    CSound::WaitUntilIdle();
    CAudio::WaitUntilIdle();
    EXPECT_FALSE(sound->IsLoaded());
    EXPECT_FALSE(music->IsLoaded());
    EXPECT_EQ(boxes_->size(), boxesBefore);

    // Stopping releases what the workers still hold.
    StopWorkers();
    // Later tests need the disk driver again, so it is restored before the workers restart.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    StartWorkers();
    // `sound` was not released by the test, so a count of zero shows that stopping its worker did
    // it.
    EXPECT_EQ(CSound::ObjectCount(), 0);
}

}  // namespace

}  // namespace skarn::engine
