/*
 * Checks the bank of sound slots through its load, play, volume, rate, stop and shutdown calls,
 * reading the results back from the global `soundBank`, `soundStarts` and `soundDevice`. The main
 * fixture brings up headless audio, writes a short wave file and initialises the bank, so a test's
 * first successful load gets id 0. Time is the virtual tick, which starts at 1000 and moves when a
 * test overrides it, so a play's end can be pinned to the millisecond. The last test uses the bare
 * base fixture, because it needs a start-up in which the device cannot be had.
 */
#include <gtest/gtest.h>

#include "audio/sound_bank.h"
#include "audio_fixtures.h"
#include "fresh_start.h"
#include "headless_run.h"

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

class SoundBankTest : public FreshStart {
protected:
    // The base set-up runs first, and the bank is initialised last. A fatal failure here makes
    // GoogleTest skip the test body, so no test runs on a bank that did not start.
    void SetUp() override {
        FreshStart::SetUp();
        StartHeadless();
        RestartAudio();
        dir = MakeTempDir("bank");
        // 1102 samples: 99.95 ms at 11025 a second, 49.98 ms at 22050.
        WriteFile(dir / "sound.dat", Wave(1102, 22050));
        ASSERT_EQ(InitSoundBank(), 1);
    }
    // Returns a temporary string: the pointer from `File().c_str()` is good until the end of the
    // full expression, so pass it straight to a call and do not keep it.
    std::string File(const char* name = "sound.dat") { return (dir / name).string(); }
    fs::path dir;
};

using SoundBankWithoutDevice = FreshStart;

}  // namespace

TEST_F(SoundBankTest, LoadFillsTheFirstFreeSlotAndPlaysAt11025) {
    SoundId id = LoadSoundEffect(File().c_str(), kSoundVolumeControl);
    ASSERT_EQ(id, 0);
    EXPECT_EQ(soundBank[0].state, 1);
    EXPECT_EQ(soundBank[0].byteCount, 1102);
    EXPECT_EQ(soundBank[0].fileSampleRate, 22050);  // recorded, not used
    EXPECT_EQ(plat::SoundBufferRate(soundBank[0].buffer), 11025);
    // The load asked for volume control alone; the other two flags are added by the bank.
    EXPECT_EQ(plat::SoundBufferFlags(soundBank[0].buffer),
              kSoundVolumeControl | kSoundStatic | kSoundMixedInSoftware);
    // The same path loaded twice takes a second slot, so slots are not shared by file name.
    EXPECT_EQ(LoadSoundEffect(File().c_str(), 0), 1);
    EXPECT_EQ(GetSoundStatus(0), 0);
}

TEST_F(SoundBankTest, ThePlayLastsItsLengthOnTheGameClock) {
    SoundId slow = LoadSoundEffect(File().c_str(), 0);
    SoundId fast = LoadSoundEffect(File().c_str(), 0);
    ASSERT_EQ(SetSoundFrequency(fast, 22050), 1);
    EXPECT_EQ(PlaySoundEffect(slow, 0), 1);
    EXPECT_EQ(PlaySoundEffect(fast, 0), 1);
    struct {
        uint32_t tick;
        int32_t slow, fast;
    } expected[] = {{1000, 1, 1}, {1049, 1, 1}, {1050, 1, 0}, {1099, 1, 0}, {1100, 0, 0}};
    // Both plays start at 1000. At 11025 a second the sound ends 99.95 ms later, so 1099 still
    // plays and 1100 does not; at 22050 it ends after 49.98 ms, between 1049 and 1050.
    for (const auto& e : expected) {
        session::OverrideVirtualTick(e.tick);
        EXPECT_EQ(GetSoundStatus(slow), e.slow) << e.tick;
        EXPECT_EQ(GetSoundStatus(fast), e.fast) << e.tick;
    }
    // Asking for the status ten times adds no starts; one play counts once.
    EXPECT_EQ(soundStarts[slow], 1u);
}

TEST_F(SoundBankTest, PlayingAgainRestartsFromTheBeginning) {
    SoundId id = LoadSoundEffect(File().c_str(), 0);
    ASSERT_EQ(id, 0);
    PlaySoundEffect(id, 0);
    session::OverrideVirtualTick(1080);
    PlaySoundEffect(id, 0);
    session::OverrideVirtualTick(1150);
    // 70 ms into the second play. The first, begun at 1000, would have ended by 1100, so a 1 here
    // shows that the restart moved the start to 1080.
    EXPECT_EQ(GetSoundStatus(id), 1);
    session::OverrideVirtualTick(1180);
    EXPECT_EQ(GetSoundStatus(id), 0);
    EXPECT_EQ(soundStarts[id], 2u);
}

TEST_F(SoundBankTest, StopEndsThePlayAtOnce) {
    SoundId id = LoadSoundEffect(File().c_str(), 0);
    PlaySoundEffect(id, 0);
    EXPECT_EQ(StopSoundEffect(id), 1);
    // The clock has not moved since the play, so the stop alone can have ended it.
    EXPECT_EQ(GetSoundStatus(id), 0);
    PlaySoundEffect(id, 0);
    EXPECT_EQ(StopAllSoundEffects(), 1);
    EXPECT_EQ(GetSoundStatus(id), 0);
}

TEST_F(SoundBankTest, EmptyAndOutOfRangeSlotsDoNothing) {
    // The first and last slots, both empty, and the ids just outside them. Play and stop still
    // return 1 here, so their result does not tell whether a sound exists; the status of -1 does.
    for (SoundId id : {-1, 0, 255, 256}) {
        EXPECT_EQ(PlaySoundEffect(id, 0), 1) << id;
        EXPECT_EQ(GetSoundStatus(id), -1) << id;
        EXPECT_EQ(SetSoundVolume(id, 50), 0) << id;
        EXPECT_EQ(SetSoundFrequency(id, 22050), 0) << id;
        EXPECT_EQ(StopSoundEffect(id), 1) << id;
    }
    for (uint32_t starts : soundStarts) EXPECT_EQ(starts, 0u);
}

TEST_F(SoundBankTest, VolumeIsThreeTenthsOfADecibelAPoint) {
    SoundId id = LoadSoundEffect(File().c_str(), 0);
    struct {
        // Attenuation is in hundredths of a decibel: 70 is 30 points below full, 30 * 30 = 900.
        // The rows run in order on one buffer, so the refused 101 still shows the -3000 left by
        // the row before.
        int32_t percent, result, attenuation;
    } cases[] = {{70, 1, -900}, {100, 1, 0}, {0, 1, -3000}, {101, 0, -3000}};
    for (const auto& c : cases) {
        EXPECT_EQ(SetSoundVolume(id, c.percent), c.result) << c.percent;
        EXPECT_EQ(plat::SoundBufferVolume(soundBank[id].buffer), c.attenuation) << c.percent;
    }
}

TEST_F(SoundBankTest, RatesOutsideTheDevicesRangeAreRefused) {
    SoundId id = LoadSoundEffect(File().c_str(), 0);
    EXPECT_EQ(SetSoundFrequency(id, 16000), 1);
    EXPECT_EQ(SetSoundFrequency(id, 50), 0);
    EXPECT_EQ(SetSoundFrequency(id, 200000), 0);
    // The two refused rates leave the last accepted one in place.
    EXPECT_EQ(plat::SoundBufferRate(soundBank[id].buffer), 16000);
}

TEST_F(SoundBankTest, TheTwoHundredFiftySeventhLoadFails) {
    for (int i = 0; i < kSoundSlots; ++i) ASSERT_EQ(LoadSoundEffect(File().c_str(), 0), i);
    EXPECT_EQ(LoadSoundEffect(File().c_str(), 0), -1);
    // The failed load did not evict the sound in the last slot.
    EXPECT_EQ(soundBank[255].state, 1);
}

TEST_F(SoundBankTest, AnUnreadableFileTakesNoSlot) {
    WriteFile(dir / "bad.dat", "RIFF....WAVEnonsense");
    EXPECT_EQ(LoadSoundEffect(File("bad.dat").c_str(), 0), -1);
    EXPECT_EQ(LoadSoundEffect(File("missing.dat").c_str(), 0), -1);
    // Had either failure claimed a slot, this id would be 1 or 2.
    EXPECT_EQ(LoadSoundEffect(File().c_str(), 0), 0);
}

TEST_F(SoundBankTest, ACutFileLoadsAndLastsAsLongAsItsHeaderSays) {
    // 1102 samples declared, 300 in the file: the sound takes its slot, so
    // the next file's id does not move, and plays its whole 99.95 ms.
    WriteFile(dir / "cut.dat", Wave(1102).substr(0, 44 + 300));
    EXPECT_EQ(LoadSoundEffect(File("cut.dat").c_str(), 0), 0);
    EXPECT_EQ(soundBank[0].byteCount, 1102);
    EXPECT_EQ(LoadSoundEffect(File().c_str(), 0), 1);
    PlaySoundEffect(0, 0);
    session::OverrideVirtualTick(1099);
    EXPECT_EQ(GetSoundStatus(0), 1);
    session::OverrideVirtualTick(1100);
    EXPECT_EQ(GetSoundStatus(0), 0);
}

TEST_F(SoundBankTest, AnEmptyDataChunkCostsItsSlot) {
    // The file reads, but no buffer can hold nothing: the claimed slot stays claimed.
    WriteFile(dir / "empty.dat", Wave(0));
    EXPECT_EQ(LoadSoundEffect(File("empty.dat").c_str(), 0), -1);
    EXPECT_EQ(soundBank[0].state, 1);
    // State 1 marks a claimed slot, not a playable one, so the buffer has to be checked
    // separately.
    EXPECT_EQ(soundBank[0].buffer, nullptr);
    EXPECT_EQ(LoadSoundEffect(File().c_str(), 0), 1);
}

TEST_F(SoundBankTest, ASecondInitFreesEverySlotAndKeepsTheDevice) {
    plat::SoundDevice* device = soundDevice;
    SoundId id = LoadSoundEffect(File().c_str(), 0);
    LoadSoundEffect(File().c_str(), 0);
    PlaySoundEffect(id, 0);
    EXPECT_EQ(InitSoundBank(), 1);
    EXPECT_EQ(soundDevice, device);
    for (int i = 0; i < kSoundSlots; ++i) {
        EXPECT_EQ(soundBank[i].buffer, nullptr);
        EXPECT_EQ(soundBank[i].state, 0);
        EXPECT_EQ(soundBank[i].byteCount, 0);
        EXPECT_EQ(soundBank[i].slotIndex, i);
    }
    // An id from before the second init is stale, even though its sound was playing.
    EXPECT_EQ(GetSoundStatus(id), -1);
    EXPECT_EQ(LoadSoundEffect(File().c_str(), 0), 0);
}

TEST_F(SoundBankTest, ShutdownReleasesEverything) {
    SoundId id = LoadSoundEffect(File().c_str(), 0);
    PlaySoundEffect(id, 0);
    EXPECT_EQ(ShutdownSoundBank(), 1);
    EXPECT_EQ(soundDevice, nullptr);
    EXPECT_EQ(soundBank[id].buffer, nullptr);
    EXPECT_EQ(GetSoundStatus(id), -1);
}

TEST_F(SoundBankWithoutDevice, LoadsFailAndPlaysAreSilent) {
    StartHeadless("sound");
    RestartAudio();
    fs::path dir = MakeTempDir("nodevice");
    WriteFile(dir / "sound.dat", Wave(100));
    EXPECT_EQ(InitSoundBank(), 0);
    EXPECT_EQ(LoadSoundEffect((dir / "sound.dat").c_str(), 0), -1);
    EXPECT_EQ(PlaySoundEffect(0, 0), 1);
    EXPECT_EQ(GetSoundStatus(0), -1);
    // The read itself succeeded, so the slot was claimed; a failed device is not retried.
    EXPECT_EQ(soundBank[0].state, 1);
    // The second call returns 1 though there is still no device, so that result alone does not
    // mean sounds can load.
    EXPECT_EQ(InitSoundBank(), 1);
    EXPECT_EQ(soundDevice, nullptr);
    EXPECT_EQ(LoadSoundEffect((dir / "sound.dat").c_str(), 0), -1);
}
