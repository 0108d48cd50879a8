// A named pipe, a folder or a device in place of a sound or song file is
// missing to the game: start-up goes on at once instead of waiting on the
// pipe for a writer that never comes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "audio_fixtures.h"
#include "dummy_drivers_run.h"
#include "headless_run.h"

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

// Clears the name first, because mkfifo fails on a path that exists, as the copied game data's
// files may; removing a path that is not there is no error. A failed assertion leaves only this
// helper, so the calling test is marked failed but runs on.
void MakeFifo(const fs::path& path) {
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

}  // namespace

TEST(SpecialDataFiles, AreMissingToTheBankAndThePlayer) {
    StartHeadless();
    RestartAudio();
    const fs::path dir = MakeTempDir("special");
    MakeFifo(dir / "fifo.dat");
    fs::create_directories(dir / "folder.dat");
    ASSERT_EQ(InitSoundBank(), 1);
    ASSERT_EQ(InitMusic(), 1);
    const std::string fifo = (dir / "fifo.dat").string();
    bool blocked = false;
    EXPECT_EQ(ReadOfPipe(fifo, [&] { return LoadSoundEffect(fifo.c_str(), 0); }, &blocked), -1);
    EXPECT_FALSE(blocked) << "the sound's load waited on the pipe";
    EXPECT_EQ(ReadOfPipe(fifo, [&] { return LoadSong(fifo.c_str()); }, &blocked), -1);
    EXPECT_FALSE(blocked) << "the song's load waited on the pipe";
    // Unlike the pipe, neither of these makes an open wait, so they are loaded directly. /dev/zero
    // opens and never reaches an end, so the refusal cannot rest on a failed open.
    for (const fs::path& path : {dir / "folder.dat", fs::path("/dev/zero")}) {
        EXPECT_EQ(LoadSoundEffect(path.c_str(), 0), -1) << path;
        EXPECT_EQ(LoadSong(path.c_str()), -1) << path;
    }
    EXPECT_EQ(soundBank[0].state, 0) << "a file that is not there takes no slot";
}

TEST(SpecialDataFiles, LetTheGameStartAndPlay) {
    ChildSpec options;
    options.dir = CopyOfGameData("special-game");
    MakeFifo(options.dir / "sfx" / "sfx000.dat");
    MakeFifo(options.dir / "music" / "mc000.dat");
    // create_directories does not replace a regular file, so the file has to go before a folder
    // can take its name.
    fs::remove(options.dir / "sfx" / "sfx030.dat");
    fs::create_directories(options.dir / "sfx" / "sfx030.dat");
    // The left button is down in frame 3 and up from frame 4, the click that takes the title to
    // play (state 1). Only frame 1 asks for a dump, so the check for frame 200 relies on the one
    // written as the run ends.
    const ChildResult run = HeadlessOnDummyDrivers("at 1 dump\nat 3 buttons L\nat 4 buttons -\nframes 200\n", options);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_FALSE(run.dumps.empty());
    EXPECT_EQ(run.last()["frame"], 200);
    EXPECT_EQ(run.last()["progress"]["state"], 1);
    EXPECT_EQ(run.last()["currentSong"], 0) << "the game song, the title song being missing";
}
