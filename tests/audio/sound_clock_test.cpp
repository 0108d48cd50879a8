// A sound plays for its length on the game's clock: the unsigned 32-bit
// difference of tick counts, reading by reading, so neither the tick count
// wrapping through zero nor a clock that wraps all the way round between two
// looks at a sound (a virtual step of 2^31 ms) makes it look just started.
#include <gtest/gtest.h>

#include "audio/sound_bank.h"
#include "audio_fixtures.h"
#include "headless_run.h"
#include "session/inputs.h"

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

class SoundClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartHeadless();
        RestartAudio();
        dir = MakeTempDir("clock");
        // 1102 samples at 11025 a second: 99.95 ms.
        WriteFile(dir / "sound.dat", Wave(1102));
        ASSERT_EQ(InitSoundBank(), 1);
        id = LoadSoundEffect((dir / "sound.dat").c_str(), 0);
        ASSERT_EQ(id, 0);
    }
    int32_t StatusAt(uint32_t tick) {
        session::OverrideVirtualTick(tick);
        return GetSoundStatus(id);
    }
    fs::path dir;
    SoundId id = -1;
};

}  // namespace

TEST_F(SoundClockTest, TheTimeSinceTheStartIsTheUnsignedDifference) {
    session::OverrideVirtualTick(0xFFFFFFC0u);
    PlaySoundEffect(id, 0);
    EXPECT_EQ(StatusAt(0xFFFFFFFFu), 1);
    EXPECT_EQ(StatusAt(0x00000010u), 1);  // 80 ms, across zero
    EXPECT_EQ(StatusAt(0x00000023u), 1);  // 99 ms
    EXPECT_EQ(StatusAt(0x00000024u), 0);  // 100 ms
}

TEST_F(SoundClockTest, AClockThatWrapsRoundBetweenTwoLooksLeavesTheSoundEnded) {
    session::OverrideVirtualTick(1000);
    PlaySoundEffect(id, 0);
    // Nothing asks about the sound while 2^31 ms pass; the game still reads
    // the clock, as it does every frame.
    session::OverrideVirtualTick(1000u + 0x80000000u);
    session::TickCount();
    EXPECT_EQ(StatusAt(1000), 0) << "2^32 ms after its start";
    EXPECT_EQ(PlaySoundEffect(id, 0), 1);
    EXPECT_EQ(soundStarts[id], 2u);
    EXPECT_EQ(GetSoundStatus(id), 1);
    // Seen ended once, it stays ended when the clock comes round again.
    EXPECT_EQ(StatusAt(1000u + 0x80000000u), 0);
    EXPECT_EQ(StatusAt(1000), 0);
    EXPECT_EQ(StatusAt(1050), 0);
}

// The shotgun's first pump is asked for in every other frame of a sequence
// that a step of 2^31 ms holds at its start: each time, 2^32 ms have passed
// since the pump began, so it starts again.
TEST(SoundClockScript, AVirtualStepOfTwoToTheThirtyFirstStartsTheSoundAgain) {
    const std::string script =
        "step 2147483648\nat 2 buttons L\nat 3 buttons -\nat 5 buttons R\nat 6 buttons -\n"
        "at 5 dump\nat 7 dump\nat 9 dump\nat 11 dump\nframes 12\n";
    ChildResult r = RunHeadless(script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    constexpr int kPump = 26;  // sfx026, with every sound present
    int expected = 1;
    for (int frame : {5, 7, 9, 11}) {
        ASSERT_EQ(r.at(frame)["progress"]["shotgunPumping"], 1) << frame;
        EXPECT_EQ(r.at(frame)["soundStarts"][kPump], expected++) << "frame " << frame;
    }
}
