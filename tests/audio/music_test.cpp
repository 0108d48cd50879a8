/*
 * Drives the music player through loading, starting, repeating, stopping and unloading songs, and
 * checks each step in the shared songTable and currentSong. Where it matters, the platform's
 * current MIDI song is compared with the slot's segment, so the table and what really plays cannot
 * drift apart. Audio is restarted first, then the sound bank is set up, then music. Two further
 * cases take away the soundfont or the sound device and expect every call to fail quietly.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "audio_fixtures.h"
#include "fresh_start.h"
#include "headless_run.h"

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

class MusicTest : public FreshStart {
protected:
    void SetUp() override {
        FreshStart::SetUp();
        StartHeadless();
        RestartAudio();
        dir = MakeTempDir("music");
        WriteFile(dir / "song.dat", Midi());
        ASSERT_EQ(InitSoundBank(), 1);
        ASSERT_EQ(InitMusic(), 1);
    }
    // Loads the same file each time, yet every call takes a slot of its own, so two loads give two
    // separate songs.
    MusicId Load() { return LoadSong((dir / "song.dat").c_str()); }
    fs::path dir;
};

using MusicWithoutSoundfont = FreshStart;
using MusicWithoutSoundDevice = FreshStart;

}  // namespace

TEST_F(MusicTest, SongsLoadIntoTheFirstEmptySlots) {
    EXPECT_EQ(currentSong, -1);
    for (int i = 0; i < kSongSlots; ++i) {
        ASSERT_EQ(Load(), i);
        EXPECT_EQ(songTable[i].state, SongLoaded);
    }
    EXPECT_EQ(Load(), -1);  // the 65th
}

TEST_F(MusicTest, FilesThatAreNoSongAreRefused) {
    WriteFile(dir / "noise.dat", std::string(64, 'x'));
    // Ten bytes end inside the 14-byte header chunk.
    WriteFile(dir / "short.dat", Midi().substr(0, 10));
    EXPECT_EQ(LoadSong((dir / "missing.dat").c_str()), -1);
    EXPECT_EQ(LoadSong((dir / "noise.dat").c_str()), -1);
    EXPECT_EQ(LoadSong((dir / "short.dat").c_str()), -1);
    // Slot 0 is still free, so a refused file uses up no slot.
    EXPECT_EQ(Load(), 0);
}

TEST_F(MusicTest, StartingASongStopsTheOneThatPlays) {
    // The second slot is started first, so the switch goes from b to a and then back again.
    MusicId a = Load(), b = Load();
    ASSERT_EQ(PlaySong(b), 1);
    EXPECT_EQ(PlaySong(a), 1);
    EXPECT_EQ(currentSong, a);
    EXPECT_EQ(songTable[a].state, SongPlaying);
    EXPECT_EQ(songTable[b].state, SongStopped);
    EXPECT_EQ(plat::CurrentMidiSong(), songTable[a].segment);
    // A stopped song plays again.
    EXPECT_EQ(PlaySong(b), 1);
    EXPECT_EQ(currentSong, b);
    EXPECT_EQ(songTable[a].state, SongStopped);
}

TEST_F(MusicTest, PlayingTheCurrentSongStartsItAgain) {
    MusicId a = Load();
    PlaySong(a);
    EXPECT_EQ(PlaySong(a), 1);
    EXPECT_EQ(currentSong, a);
    EXPECT_EQ(songTable[a].state, SongPlaying);
    EXPECT_EQ(songTable[a].segmentState, 2u);
    EXPECT_EQ(plat::CurrentMidiSong(), songTable[a].segment);
}

TEST_F(MusicTest, EmptySlotsChangeNothing) {
    MusicId a = Load();
    PlaySong(a);
    // -1 is what a failed load returns, 1 and 63 are slots in range with no song, and 64 lies just
    // past the table.
    for (MusicId id : {-1, 1, 63, 64}) {
        EXPECT_EQ(PlaySong(id), 0) << id;
        EXPECT_EQ(SetSongRepeats(id, 3), 0) << id;
        EXPECT_EQ(StopSong(id), 0) << id;
    }
    EXPECT_EQ(currentSong, a);
    EXPECT_EQ(songTable[a].state, SongPlaying);
}

TEST_F(MusicTest, StopClearsTheCurrentSong) {
    MusicId a = Load();
    EXPECT_EQ(SetSongRepeats(a, 9999), 1);
    EXPECT_EQ(plat::MidiSongRepeats(songTable[a].segment), 9999);
    PlaySong(a);
    EXPECT_EQ(StopSong(a), 1);
    EXPECT_EQ(currentSong, -1);
    EXPECT_EQ(songTable[a].state, SongStopped);
    EXPECT_EQ(plat::CurrentMidiSong(), nullptr);
}

TEST_F(MusicTest, UnloadEmptiesEverySlotButKeepsTheCurrentId) {
    MusicId a = Load();
    PlaySong(a);
    EXPECT_EQ(UnloadAllSongs(), 1);
    EXPECT_EQ(songTable[a].segment, nullptr);
    EXPECT_EQ(songTable[a].state, SongEmpty);
    // The id outlives its song, so currentSong alone does not prove that a song is loaded; the
    // slot's state has to be checked, and PlaySong refuses it.
    EXPECT_EQ(currentSong, a);
    EXPECT_EQ(PlaySong(a), 0);
    EXPECT_EQ(ShutdownMusic(), 1);
}

TEST_F(MusicWithoutSoundfont, LeavesTheGameWithoutMusic) {
    // Has to be set before InitMusic, which is expected to fail for want of the font.
    setenv("SDL_SOUNDFONTS", "/nonexistent/none.sf2", 1);
    StartHeadless();
    RestartAudio();
    fs::path dir = MakeTempDir("nofont");
    WriteFile(dir / "song.dat", Midi());
    InitSoundBank();
    EXPECT_EQ(InitMusic(), 0);
    // The file itself is good; the load fails because music never started. Its -1 can go straight
    // into PlaySong, which returns 0.
    MusicId id = LoadSong((dir / "song.dat").c_str());
    EXPECT_EQ(id, -1);
    EXPECT_EQ(PlaySong(id), 0);
    EXPECT_EQ(currentSong, -1);
    EXPECT_EQ(ShutdownMusic(), 1);
}

TEST_F(MusicWithoutSoundDevice, LeavesTheGameWithoutMusic) {
    StartHeadless("sound");
    RestartAudio();
    fs::path dir = MakeTempDir("nodevice");
    WriteFile(dir / "song.dat", Midi());
    EXPECT_EQ(InitSoundBank(), 0);
    EXPECT_EQ(InitMusic(), 0);
    EXPECT_EQ(LoadSong((dir / "song.dat").c_str()), -1);
    // Both shutdowns are called although neither start succeeded, and ShutdownMusic still reports
    // 1.
    ShutdownSoundBank();
    EXPECT_EQ(ShutdownMusic(), 1);
}
