// The real output path, on SDL's dummy audio driver (it consumes the mix in
// real time, so sounds end and songs render as on a sound card).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <thread>

#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "session/session.h"
#include "audio_fixtures.h"
#include "fresh_start.h"
#include "headless_run.h"

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

// Looks about every 10 ms, for some 3 seconds in all, because the output runs in real time beside
// the test. False means the condition did not hold at any look.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 300; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class RealOutputTest : public FreshStart {
protected:
    void SetUp() override {
        FreshStart::SetUp();
        // The driver has to be named before InitSoundBank opens the output. The asserts then rule
        // out a virtual device, and a failed one keeps the test body from running.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir = MakeTempDir("device");
        ASSERT_FALSE(session::Options().headless);
        ASSERT_EQ(InitSoundBank(), 1);
        ASSERT_NE(soundDevice, nullptr);
        ASSERT_FALSE(plat::SoundDeviceIsVirtual(soundDevice));
    }
    fs::path dir;
};

}  // namespace

TEST_F(RealOutputTest, ASoundIsHeardUntilItsEnd) {
    WriteFile(dir / "sound.dat", Wave(2205));
    SoundId id = LoadSoundEffect((dir / "sound.dat").c_str(), kSoundRateControl);
    ASSERT_EQ(id, 0);
    // At 22050 a second the 2205 samples last 100 ms, well within WaitFor's limit.
    ASSERT_EQ(SetSoundFrequency(id, 22050), 1);
    ASSERT_EQ(SetSoundVolume(id, 70), 1);
    EXPECT_EQ(PlaySoundEffect(id, 0), 1);
    EXPECT_EQ(GetSoundStatus(id), 1);
    EXPECT_EQ(PlaySoundEffect(id, 0), 1);  // restarts while playing
    EXPECT_EQ(soundStarts[id], 2u);
    EXPECT_TRUE(WaitFor([&] { return GetSoundStatus(id) == 0; }));
    EXPECT_EQ(PlaySoundEffect(id, 0), 1);
    // Stopped right after its start, the sound must read as idle at once, without waiting for its
    // end.
    EXPECT_EQ(StopSoundEffect(id), 1);
    EXPECT_EQ(GetSoundStatus(id), 0);
}

TEST_F(RealOutputTest, TheSongRendersUntilItIsStopped) {
    WriteFile(dir / "a.dat", Midi(48000, 19));
    WriteFile(dir / "b.dat", Midi(48000, 19));
    ASSERT_EQ(InitMusic(), 1);
    MusicId a = LoadSong((dir / "a.dat").c_str()), b = LoadSong((dir / "b.dat").c_str());
    ASSERT_EQ(SetSongRepeats(a, 9999), 1);
    ASSERT_EQ(PlaySong(a), 1);
    EXPECT_TRUE(WaitFor([] { return plat::MidiOutputPeak() > 200; })) << plat::MidiOutputPeak();
    // Switching and stopping while the audio thread renders.
    for (int i = 0; i < 20; ++i) {
        // Song a is playing, so i = 0 switches to b and each later pass switches again; the last,
        // i = 19, leaves a as the current song to stop.
        PlaySong(i % 2 ? a : b);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(StopSong(currentSong), 1);
    EXPECT_TRUE(WaitFor([] { return plat::MidiOutputPeak() < 8; })) << plat::MidiOutputPeak();
}
