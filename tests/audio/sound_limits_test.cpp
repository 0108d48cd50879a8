// Sounds that declare far more than their files hold, or hold more than the
// bank keeps: a sound costs what its file holds, the silence it declares past
// that is counted and never stored or converted, yet it mixes sample for
// sample as it did; past the bank's cap a sound is left out with one line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "audio/sound_bank.h"
#include "audio_fixtures.h"
#include "dummy_drivers_run.h"
#include "fresh_start.h"
#include "headless_run.h"

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

// An 8-bit sound whose data chunk declares `declared` samples and holds the
// first `held` of them; the rest of the file is not there.
std::string Declaring(uint32_t declared, size_t held) {
    return "RIFF" + Le32(uint32_t(36 + declared)) + "WAVE" + Chunk("fmt ", FormatBody(1, 11025, false)) + "data" +
           Le32(declared) + Samples(held);
}

// A sound of `samples` samples that the file holds in full; sparse, so that
// it costs no disk.
void WriteHeldSound(const fs::path& path, uint32_t samples) {
    WriteFile(path, Declaring(samples, 0));
    fs::resize_file(path, 44 + samples);
}

// Where two byte runs first differ, or `length` when they do not.
uint32_t FirstDifference(const uint8_t* a, const uint8_t* b, uint32_t length) {
    uint32_t i = 0;
    while (i < length && a[i] == b[i]) ++i;
    return i;
}

class SoundLimits : public FreshStart {
protected:
    fs::path dir = MakeTempDir("sound-limits");
    std::string File(const char* name) { return (dir / name).string(); }
};

}  // namespace

TEST_F(SoundLimits, ThirtyOneSoundsDeclaringSixteenMegabytesEachCostWhatTheirFilesHold) {
    // 64 bytes each: stored and converted in full, their silence took
    // gigabytes and most of a minute before the first frame.
    ChildSpec options;
    options.dir = CopyOfGameData("declaring-sounds");
    char name[32];
    for (int i = 0; i < 31; ++i) {
        std::snprintf(name, sizeof name, "sfx/sfx%03d.dat", i);
        WriteFile(options.dir / name, Declaring(uint32_t(plat::kSoundBufferMaxBytes), 64));
    }
    for (const bool headless : {false, true}) {
        SCOPED_TRACE(headless ? "headless" : "live, with real mixing");
        ChildSpec plainOptions;
        const auto runOnDummyDrivers = headless ? HeadlessOnDummyDrivers : ReplayOnDummyDrivers;
        const ChildResult plain = runOnDummyDrivers("frames 2\n", plainOptions);
        const ChildResult run = runOnDummyDrivers("frames 2\n", options);
        ASSERT_EQ(plain.exitCode, 0) << plain.output;
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_LT(run.seconds, plain.seconds + 10) << "the plain start takes " << plain.seconds << " s";
        EXPECT_LT(run.peakResidentKb, plain.peakResidentKb + 64 * 1024);
        if (!UnderAddressSanitizer()) {
            EXPECT_LT(run.peakResidentKb, 100 * 1024);
        }
    }
}

TEST_F(SoundLimits, PastTheBanksCapASoundIsLeftOutWithOneLine) {
    StartHeadless();
    RestartAudio();
    ASSERT_EQ(InitSoundBank(), 1);
    const uint32_t third = uint32_t(kSoundBankMaxSamples / 3) + 1;
    for (const char* sound : {"a.dat", "b.dat", "c.dat"}) WriteHeldSound(dir / sound, third);
    WriteFile(dir / "small.dat", Wave(500));
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadSoundEffect(File("a.dat").c_str(), 0), 0);
    EXPECT_EQ(LoadSoundEffect(File("b.dat").c_str(), 0), 1);
    EXPECT_EQ(LoadSoundEffect(File("c.dat").c_str(), 0), -1) << "three would hold more than the cap";
    EXPECT_EQ(LoadSoundEffect(File("small.dat").c_str(), 0), 2) << "the one left out takes no slot";
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "lopstrike: the sound " + File("c.dat") + " is left out: the sounds may hold 32 MiB samples in all\n");
    // A sound that declares as much but holds little costs only what it holds.
    WriteFile(dir / "declaring.dat", Declaring(third, 100));
    EXPECT_EQ(LoadSoundEffect(File("declaring.dat").c_str(), 0), 3);
    EXPECT_EQ(soundBank[3].byteCount, int32_t(third));
}

TEST_F(SoundLimits, ASoundCutShortMixesAsTheSameSoundWithItsSilenceInTheFile) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(InitSoundBank(), 1);
    ASSERT_FALSE(plat::SoundDeviceIsVirtual(soundDevice));
    // 300 samples of 12,000, and the same with 11,700 samples of silence
    // written out; at rates the output resamples up and down, and its own.
    WriteFile(dir / "cut.dat", Declaring(12000, 300));
    WriteFile(dir / "whole.dat", Declaring(12000, 300) + std::string(11700, char(128)));
    for (const int32_t rate : {16000, 11025, 44100, 22050, 100}) {
        SCOPED_TRACE(rate);
        const SoundId cut = LoadSoundEffect(File("cut.dat").c_str(), kSoundRateControl);
        const SoundId whole = LoadSoundEffect(File("whole.dat").c_str(), kSoundRateControl);
        ASSERT_GE(cut, 0);
        ASSERT_GE(whole, 0);
        ASSERT_EQ(SetSoundFrequency(cut, rate), 1);
        ASSERT_EQ(SetSoundFrequency(whole, rate), 1);
        const uint8_t *cutBytes = nullptr, *wholeBytes = nullptr;
        uint32_t cutLength = 0, wholeLength = 0;
        ASSERT_TRUE(plat::SoundBufferOutput(soundBank[cut].buffer, &cutBytes, &cutLength));
        ASSERT_TRUE(plat::SoundBufferOutput(soundBank[whole].buffer, &wholeBytes, &wholeLength));
        EXPECT_LT(cutLength, wholeLength / 2) << "the silence is not converted";
        ASSERT_LE(cutLength, wholeLength);
        EXPECT_EQ(FirstDifference(cutBytes, wholeBytes, cutLength), cutLength)
            << "the same samples, the resampler's ringing into the silence among them";
        const std::string silence(wholeLength - cutLength, '\0');
        const auto* zeros = reinterpret_cast<const uint8_t*>(silence.data());
        EXPECT_EQ(FirstDifference(wholeBytes + cutLength, zeros, uint32_t(silence.size())), silence.size())
            << "and silence after them";
        // Both last as long as they declare.
        PlaySoundEffect(cut, 0);
        PlaySoundEffect(whole, 0);
        EXPECT_EQ(GetSoundStatus(cut), 1);
        StopAllSoundEffects();
    }
}
