/*
 * Checks that loading the catalogue gives the sound and song roles their ids, rates, volumes and
 * repeat counts, and that a missing file leaves its role at -1. The fixture's tests work in this
 * process: they write generated files to a temporary folder, load from it, then read the id
 * variables, soundBank and songTable directly. The last two tests run the game headless as a child
 * and read the values it dumps.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "audio/sound_catalogue.h"
#include "audio_fixtures.h"
#include "core/random.h"
#include "fresh_start.h"
#include "headless_run.h"

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

// Every sound and song file of the game, each sound with its own length.
fs::path AudioFolder(const char* without = nullptr) {
    fs::path dir = MakeTempDir("catalogue");
    fs::create_directories(dir / "sfx");
    fs::create_directories(dir / "music");
    char name[32];
    for (int i = 0; i <= 30; ++i) {
        std::snprintf(name, sizeof name, "sfx/sfx%03d.dat", i);
        // Sound i holds 1000 + i samples, so a bank entry's byteCount tells which file it came
        // from: 1020 means sfx020.dat.
        WriteFile(dir / name, Wave(1000 + size_t(i)));
    }
    for (int i = 0; i <= 3; ++i) {
        std::snprintf(name, sizeof name, "music/mc%03d.dat", i);
        WriteFile(dir / name, Midi(480 * uint32_t(i + 1)));
    }
    if (without) fs::remove(dir / without);
    return dir;
}

class CatalogueTest : public FreshStart {
protected:
    void Start(const char* without = nullptr) {
        StartHeadless();
        RestartAudio();
        // LoadAudio takes no path and finds the files through the current folder, so the folder
        // must change before the call.
        fs::current_path(AudioFolder(without));
        LoadAudio();
    }
};

int32_t RateOf(SoundId id) { return plat::SoundBufferRate(soundBank[id].buffer); }

}  // namespace

TEST_F(CatalogueTest, WithEveryFileTheIdsFollowTheLoadOrder) {
    Start();
    const SoundId singles[] = {machineGunShotSound, crateDropSound, pickupCollectedSound,
                               crateBurstSound,     reloadSound,    newTopScoreSound};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(singles[i], i);
    const SoundId landing[] = {6, 9, 7, 8, 10, 11, 12};
    const SoundId chute[] = {13, 14, 15, 17, 16};
    // Slot 0 has id 23 because its file is loaded last of the six; files 021 to 023 then take ids
    // 20 to 22.
    const SoundId death[] = {23, 18, 19, 20, 21, 22};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(landingSounds[i], landing[i]) << i;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(chuteShotSounds[i], chute[i]) << i;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bunnyDeathSounds[i], death[i]) << i;
    const SoundId tail[] = {shotgunBlastSound, pickupLostSound,  shotgunPumpSound1, shotgunPumpSound2,
                            shotgunKillSound,  shotgunKillExtraSound, splatSound};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(tail[i], 24 + i);
    // "sfx/sfx020.dat" is loaded after "sfx/sfx023.dat".
    EXPECT_EQ(soundBank[bunnyDeathSounds[0]].byteCount, 1020);
    EXPECT_EQ(soundBank[bunnyDeathSounds[3]].byteCount, 1021);

    // Song ids follow the load order, not the file number: the title song is mc000.dat, yet its id
    // is 1.
    EXPECT_EQ(gameSong, 0);
    EXPECT_EQ(titleSong, 1);
    EXPECT_EQ(landingSong, 2);
    EXPECT_EQ(gameOverSong, 3);
    EXPECT_EQ(currentSong, titleSong);
    EXPECT_EQ(songTable[titleSong].state, SongPlaying);
}

TEST_F(CatalogueTest, EachSoundGetsItsSetting) {
    Start();
    // The three lists together hold ids 0 to 30 once each, so no sound's rate goes unchecked.
    for (SoundId id : {0, 2, 4, 5, 6, 7, 13}) EXPECT_EQ(RateOf(id), 22050) << id;
    for (SoundId id : {8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 29})
        EXPECT_EQ(RateOf(id), 16000) << id;
    for (SoundId id : {1, 3, 24, 25, 26, 27, 28, 30}) EXPECT_EQ(RateOf(id), 11025) << id;
    EXPECT_EQ(plat::SoundBufferVolume(soundBank[splatSound].buffer), -900);
    EXPECT_EQ(plat::SoundBufferVolume(soundBank[crateDropSound].buffer), 0);
    EXPECT_EQ(plat::SoundBufferFlags(soundBank[0].buffer), 0xEAu);
    EXPECT_EQ(plat::MidiSongRepeats(songTable[gameSong].segment), 9999);
    EXPECT_EQ(plat::MidiSongRepeats(songTable[titleSong].segment), 9999);
    EXPECT_EQ(plat::MidiSongRepeats(songTable[landingSong].segment), 0);
    EXPECT_EQ(plat::MidiSongRepeats(songTable[gameOverSong].segment), 0);
}

// The splat is loaded last, so its absence shifts no other id: 23 and 29 stay as in the full
// catalogue. Playing id -1 must then leave every start counter at 0.
TEST_F(CatalogueTest, AMissingSplatFileSilencesOnlyTheSplat) {
    Start("sfx/sfx030.dat");
    EXPECT_EQ(splatSound, -1);
    EXPECT_EQ(shotgunKillExtraSound, 29);
    EXPECT_EQ(bunnyDeathSounds[0], 23);
    EXPECT_EQ(currentSong, titleSong);
    PlayIfIdle(splatSound);
    for (uint32_t starts : soundStarts) EXPECT_EQ(starts, 0u);
}

// Only songs that load use up an id, so without the title song the landing song drops from 2 to 1.
TEST_F(CatalogueTest, AMissingSongLeavesItsRoleEmpty) {
    Start("music/mc000.dat");
    EXPECT_EQ(gameSong, 0);
    EXPECT_EQ(titleSong, -1);
    EXPECT_EQ(landingSong, 1);
    EXPECT_EQ(currentSong, -1);
}

TEST_F(CatalogueTest, PlayIfIdleLeavesAPlayingSoundAlone) {
    Start();
    // 1001 samples at 11025 a second: heard for 90.8 ms.
    PlayIfIdle(crateDropSound);
    // Tick 1090 is 90 ms after a start at 1000, so the sound is still playing and the call does
    // nothing; at 1091 it has ended and starts again.
    session::OverrideVirtualTick(1090);
    PlayIfIdle(crateDropSound);
    EXPECT_EQ(soundStarts[crateDropSound], 1u);
    session::OverrideVirtualTick(1091);
    PlayIfIdle(crateDropSound);
    EXPECT_EQ(soundStarts[crateDropSound], 2u);
    EXPECT_EQ(GetSoundStatus(crateDropSound), 1);
}

TEST_F(CatalogueTest, PlayRandomSoundPlaysTheDrawnElement) {
    Start();
    SeedRandom(42);
    int32_t drawn = Rand() % 7;
    // The same seed makes PlayRandomSound draw the number just taken, so its remainder by 7
    // predicts the one element that starts.
    SeedRandom(42);
    PlayRandomSound(landingSounds, 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(soundStarts[landingSounds[i]], i == drawn ? 1u : 0u) << i;
}

TEST_F(CatalogueTest, PlayRandomSoundDrawsEvenWhenTheChoiceIsPlaying) {
    Start();
    // All six are started first and the virtual clock stands still, so whichever is drawn is
    // already playing. The random state must still move on by exactly one Rand(), or later random
    // numbers would depend on what is being heard.
    for (SoundId id : bunnyDeathSounds) PlayIfIdle(id);
    SeedRandom(42);
    Rand();
    uint32_t afterOneDraw = randomState;
    SeedRandom(42);
    PlayRandomSound(bunnyDeathSounds, 6);
    EXPECT_EQ(randomState, afterOneDraw);
    for (SoundId id : bunnyDeathSounds) EXPECT_EQ(soundStarts[id], 1u);
}

TEST(AudioInTheGame, TheTitleSongPlaysFromTheFirstFrame) {
    ChildResult r = RunHeadless("at 1 dump\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at(1)["currentSong"], 1);
    EXPECT_EQ(r.at(1)["soundStarts"].size(), 256u);
}

TEST(AudioInTheGame, WithoutASoundDeviceTheGameRunsSilently) {
    ChildSpec options;
    // The sound step is made to fail at start-up; that must cause neither a fatal message nor a
    // nonzero exit code.
    options.args = {"--fail-step", "sound"};
    ChildResult r = RunHeadless("at 1 dump\n", options);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at(1)["currentSong"], -1);
    EXPECT_EQ(r.at(1)["fatalMessages"].size(), 0u);
}
