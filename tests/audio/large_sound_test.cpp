// A sound far longer than any game needs is refused when it loads, holding
// no memory for it; one the bank takes but cannot convert for the output in
// the memory there is leaves that sound missing and the game playing on.
#include <gtest/gtest.h>

#include <string>

#include "audio_fixtures.h"
#include "dummy_drivers_run.h"
#include "headless_run.h"
#include "platform/sound_device.h"

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

// An 8-bit sound of `samples` silent samples; sparse, so it costs no disk.
void WriteLongSound(const fs::path& path, uint64_t samples) {
    const std::string fmt = Chunk("fmt ", FormatBody(1, 11025, false));
    WriteFile(path, "RIFF" + Le32(uint32_t(4 + fmt.size() + 8 + samples)) + "WAVE" + fmt + "data" +
                        Le32(uint32_t(samples)));
    fs::resize_file(path, 12 + fmt.size() + 8 + samples);
}

// A game started, fired at and quit, live, so that every sound is converted.
const std::string kShortGame = "at 20 buttons L\nat 21 buttons -\nat 60 buttons L\nat 90 buttons -\nframes 120\n";

constexpr uint64_t kLargeSound = 200u << 20;

void ExpectPlayedToTheEnd(const ChildResult& run) {
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_FALSE(run.dumps.empty()) << run.output;
    EXPECT_EQ(run.last()["frame"], 120);
    EXPECT_EQ(run.last()["progress"]["state"], 1);
}

}  // namespace

TEST(LargeSound, TwoHundredMegabytesAreRefusedWithoutHoldingThem) {
    ChildSpec options;
    options.dir = CopyOfGameData("large-sound");
    WriteLongSound(options.dir / "sfx" / "sfx000.dat", kLargeSound);
    // Bounded, so that a game that balloons stops with an error instead of
    // taking the machine's memory.
    if (!UnderAddressSanitizer()) options.addressSpaceLimit = 4ull << 30;
    const ChildResult run = ReplayOnDummyDrivers(kShortGame, options);
    ExpectPlayedToTheEnd(run);
    EXPECT_LT(uint64_t(run.peakResidentKb) * 1024, 2 * kLargeSound);
    // The bank took the other 30 sounds: the shots were heard.
    EXPECT_GT(run.last()["progress"]["shotsFired"].get<int>(), 0);
}

TEST(LargeSound, TheLongestSoundKeepsOnlyItsSamplesAndItsExactConversion) {
    // 16 MiB samples at 11025 a second become 8 bytes each for the output
    // (16-bit stereo at 22050); SDL works in up to 32 times their size.
    const ChildResult plain = ReplayOnDummyDrivers(kShortGame);
    ExpectPlayedToTheEnd(plain);
    ChildSpec options;
    options.dir = CopyOfGameData("longest-sound");
    const uint64_t longest = uint64_t(plat::kSoundBufferMaxBytes);
    WriteLongSound(options.dir / "sfx" / "sfx001.dat", longest);  // a sound with no rate of its own
    const ChildResult run = ReplayOnDummyDrivers(kShortGame, options);
    ExpectPlayedToTheEnd(run);
    ASSERT_GT(SteadyResidentKb(run), SteadyResidentKb(plain));
    const uint64_t grown = uint64_t(SteadyResidentKb(run) - SteadyResidentKb(plain)) * 1024;
    EXPECT_GT(grown, 8 * longest) << "the converted sound is held";
    EXPECT_LT(grown, 8 * longest + 3 * longest) << "and only its samples beside it";
}

TEST(LargeSound, OneThatCannotBeConvertedIsMissingAndTheGamePlaysOn) {
    if (UnderAddressSanitizer()) GTEST_SKIP() << "an address-space limit cannot hold a sanitized build";
    // The game's own address space first, then a limit with room for the
    // longest sound the bank takes but not for its conversion (SDL asks for
    // 32 times the samples while it converts them to 16-bit stereo).
    const ChildResult plain = ReplayOnDummyDrivers(kShortGame);
    ExpectPlayedToTheEnd(plain);
    ASSERT_GT(plain.peakVirtualKb, 0);
    ChildSpec options;
    options.dir = CopyOfGameData("unconvertible-sound");
    const uint64_t longest = uint64_t(plat::kSoundBufferMaxBytes);
    WriteLongSound(options.dir / "sfx" / "sfx001.dat", longest);
    const ChildResult unlimited = ReplayOnDummyDrivers(kShortGame, options);
    ExpectPlayedToTheEnd(unlimited);
    options.addressSpaceLimit = uint64_t(plain.peakVirtualKb) * 1024 + 8 * longest;
    ASSERT_GT(uint64_t(unlimited.peakVirtualKb) * 1024, options.addressSpaceLimit) << "the limit must bite";
    const ChildResult run = ReplayOnDummyDrivers(kShortGame, options);
    ExpectPlayedToTheEnd(run);
    EXPECT_EQ(run.last()["soundStarts"], plain.last()["soundStarts"]);
}
