// Songs that are valid but hostile, or that stretch what the format allows:
// each one either plays or is refused at start-up with one line naming it and
// why, and none holds the audio thread, however many events fall due at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "audio_fixtures.h"
#include "dummy_drivers_run.h"
#include "headless_run.h"

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

// `notes` note-ons at tick 0 and their note-offs at tick 1, with running
// status: a song that lasts one tick, as the title song repeats it.
std::string OneTickOfNotes(size_t notes) {
    std::string t("\x00\x90\x3C\x64", 4);
    t.reserve(6 * notes + 16);
    for (size_t i = 1; i < notes; ++i) t += std::string{'\0', char(i % 128), 100};
    t += std::string{1, 0, 0};
    for (size_t i = 1; i < notes; ++i) t += std::string{'\0', char(i % 128), 0};
    return SmfHeader(0, 1, 96) + Track(t + kEndOfTrack);
}

// As many notes as fill a file of 16 MiB, the most a song may be.
std::string SixteenMegabytesOfNotes() { return OneTickOfNotes(((16u << 20) - 40) / 6); }

std::string OneNote(int channel, uint32_t ticks) {
    return std::string{'\0', char(0xC0 | channel), 0, '\0', char(0x90 | channel), 60, 100} + Vlq(ticks) +
           std::string{char(0x80 | channel), 60, 0} + kEndOfTrack;
}

std::string Tracks(uint16_t count) {
    std::string s = SmfHeader(1, count, 96);
    for (uint16_t t = 0; t < count; ++t) s += Track(OneNote(t % 16, 96));
    return s;
}

struct SongCase {
    const char* name;
    std::function<std::string()> bytes;
    const char* refusal;  // why it is refused, or null: it plays
    bool replayLive;      // dense enough to hold an audio thread that sent it all
};

const SongCase kSongs[] = {
    {"a million notes in one tick", [] { return OneTickOfNotes(1000000); }, nullptr, true},
    {"16 MiB of notes in one tick", SixteenMegabytesOfNotes, nullptr, true},
    // 25 frames of 40 ticks: 1000 ticks a second.
    {"SMPTE frames", [] { return SmfHeader(0, 1, 0xE728) + Track(OneNote(0, 1000)); }, nullptr, false},
    {"200 tracks", [] { return Tracks(200); }, nullptr, false},
    {"1025 tracks", [] { return Tracks(1025); }, "it has more than 1024 tracks", false},
    {"23 frames a second", [] { return SmfHeader(0, 1, 0xE928) + Track(OneNote(0, 1000)); },
     "its division is neither ticks a beat nor 24, 25, 29.97 or 30 frames a second", false},
};

fs::path DataWithTitleSong(const std::string& bytes) {
    const fs::path dir = CopyOfGameData("song-limits");
    WriteFile(dir / "music" / "mc000.dat", bytes);
    return dir;
}

// Three seconds of the title screen, where the title song plays throughout.
const std::string kTitleReplay = "frames 188\n";

}  // namespace

TEST(SongLimits, EachSongPlaysOrIsRefusedWithOneLineSayingWhy) {
    constexpr int kTitleSong = 1;  // the second song loaded
    for (const SongCase& c : kSongs) {
        SCOPED_TRACE(c.name);
        ChildSpec options;
        options.dir = DataWithTitleSong(c.bytes());
        const ChildResult run = HeadlessOnDummyDrivers("frames 2\n", options);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_FALSE(run.dumps.empty()) << run.output;
        const std::string line = std::string("lopstrike: the song music/mc000.dat is refused: ") +
                                 (c.refusal ? c.refusal : "");
        if (c.refusal) {
            EXPECT_EQ(run.last()["currentSong"], -1);
            EXPECT_NE(run.output.find(line + "\n"), std::string::npos) << run.output;
        } else {
            EXPECT_EQ(run.last()["currentSong"], kTitleSong);
            EXPECT_EQ(run.output.find("is refused"), std::string::npos) << run.output;
        }
        EXPECT_EQ(run.output.find("lopstrike:", run.output.find("lopstrike:") + 1), std::string::npos)
            << "one line at most: " << run.output;
    }
}

TEST(SongLimits, NoSongStretchesALiveReplayOrBalloons) {
    // Sent whole, each of these held the audio thread for minutes: the mixer
    // waited on it, and the replay with it. The limit is generous beside the
    // 3 s the replay lasts; a song that holds the thread runs far past it.
    const ChildResult plain = ReplayOnDummyDrivers(kTitleReplay);
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    for (const SongCase& c : kSongs) {
        if (!c.replayLive) continue;
        SCOPED_TRACE(c.name);
        ChildSpec options;
        options.dir = DataWithTitleSong(c.bytes());
        const ChildResult run = ReplayOnDummyDrivers(kTitleReplay, options);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_FALSE(run.dumps.empty()) << run.output;
        EXPECT_EQ(run.last()["frame"], 188);
        EXPECT_EQ(run.last()["currentSong"], 1) << "the song plays";
        EXPECT_LT(run.seconds, plain.seconds + 10) << "plain replay " << plain.seconds << " s";
        // The sanitizers keep freed memory aside for a while.
        if (!UnderAddressSanitizer()) {
            EXPECT_LT(run.peakResidentKb, 300 * 1024);
        }
    }
}
