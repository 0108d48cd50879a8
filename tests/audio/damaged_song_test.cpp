// Damaged songs are refused when they load, at start-up, headless or live:
// their role holds -1 and nothing later ever parses or waits on them. A live
// replay with such a title song starts a game with a click and quits with Esc
// in its own time; a hang would run into the replay's time limit.
#include <gtest/gtest.h>

#include <string>

#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "audio_fixtures.h"
#include "dummy_drivers_run.h"
#include "headless_run.h"

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

struct DamagedSong {
    const char* name;
    std::string bytes;
};

std::vector<DamagedSong> DamagedSongs() {
    return {{"truncated", TruncatedSong(25600)},
            {"empty", ""},
            {"endless_number", EndlessNumberSong()},
            {"unterminated_sysex", UnterminatedSysexSong()}};
}

class DamagedTitleSong : public testing::TestWithParam<DamagedSong> {};

std::string ParamName(const testing::TestParamInfo<DamagedSong>& info) { return info.param.name; }

// The title song is the second song loaded; without it the game song is
// still song 0.
constexpr int kGameSong = 0;

}  // namespace

TEST_P(DamagedTitleSong, IsRefusedWhenLoaded) {
    StartHeadless();
    RestartAudio();
    const fs::path dir = MakeTempDir("damaged-song");
    WriteFile(dir / "bad.dat", GetParam().bytes);
    WriteFile(dir / "good.dat", Midi());
    ASSERT_EQ(InitSoundBank(), 1);
    ASSERT_EQ(InitMusic(), 1);
    EXPECT_EQ(LoadSong((dir / "bad.dat").c_str()), -1);
    EXPECT_EQ(songTable[0].state, SongEmpty);
    EXPECT_EQ(LoadSong((dir / "good.dat").c_str()), 0);
}

TEST_P(DamagedTitleSong, LeavesTheTitleSilentInAHeadlessRun) {
    ChildSpec options;
    options.dir = CopyOfGameData("damaged-title");
    WriteFile(options.dir / "music" / "mc000.dat", GetParam().bytes);
    ChildResult r = RunHeadless("at 1 dump\nat 3 buttons L\nat 4 buttons -\nat 5 dump\nframes 6\n", options);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at(1)["currentSong"], -1);
    EXPECT_EQ(r.at(5)["currentSong"], kGameSong);
    EXPECT_EQ(r.at(5)["progress"]["state"], 1);
}

TEST_P(DamagedTitleSong, LetsALiveReplayStartAGameAndQuit) {
    ChildSpec options;
    options.dir = CopyOfGameData("damaged-replay");
    // Ten times the damage above: the old player would have parsed it for
    // minutes at the click and again at Esc.
    const std::string bytes = std::string(GetParam().name) == "truncated" ? TruncatedSong(256000) : GetParam().bytes;
    WriteFile(options.dir / "music" / "mc000.dat", bytes);
    const ChildResult run = ReplayOnDummyDrivers("at 100 buttons L\nat 101 buttons -\nat 200 esc\nframes 300\n", options);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_FALSE(run.dumps.empty()) << run.output;
    // Esc at frame 200 ends the run, not the frame count.
    EXPECT_GE(run.last()["frame"].get<int>(), 200);
    EXPECT_LT(run.last()["frame"].get<int>(), 300);
    EXPECT_EQ(run.last()["currentSong"], kGameSong);
    EXPECT_EQ(run.last()["progress"]["state"], 1);
}

INSTANTIATE_TEST_SUITE_P(Each, DamagedTitleSong, testing::ValuesIn(DamagedSongs()), ParamName);
