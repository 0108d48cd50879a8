/*
 * Ties each sound and song file to the global id that game code plays it by. LoadAudio walks two
 * tables, stores each load's result through the row's role pointer and applies the row's setting.
 * The sound bank is set up before the music, which uses its device. A file that fails to load
 * leaves -1 in its role, and playing that id does nothing.
 */
#include "audio/sound_catalogue.h"

#include "core/random.h"

SoundId machineGunShotSound = -1, crateDropSound = -1, pickupCollectedSound = -1,
        crateBurstSound = -1, reloadSound = -1, newTopScoreSound = -1, shotgunBlastSound = -1,
        pickupLostSound = -1, shotgunPumpSound1 = -1, shotgunPumpSound2 = -1,
        shotgunKillSound = -1, shotgunKillExtraSound = -1, splatSound = -1;
SoundId landingSounds[7] = {-1, -1, -1, -1, -1, -1, -1};
SoundId chuteShotSounds[5] = {-1, -1, -1, -1, -1};
SoundId bunnyDeathSounds[6] = {-1, -1, -1, -1, -1, -1};
MusicId gameSong = -1, titleSong = -1, landingSong = -1, gameOverSong = -1;

namespace {

// Rate and Volume rows need their control allowed when the buffer is created; LoadSoundEffect adds
// the two flags for how it is kept.
constexpr uint32_t kCatalogueFlags = kSoundRateControl | kSoundPanControl | kSoundVolumeControl;

enum SettingKind { NoSetting, Rate, Volume };

struct SoundEntry {
    const char* file;
    // Game code must take the id from here, not from the file's number: sfx020 is row 23, and
    // without sfx000 the id 0 would go to sfx001.
    SoundId* role;
    SettingKind kind;
    // Samples a second for Rate, percent for Volume, unread for NoSetting.
    int32_t value;
};

// In load order: with every file present, a sound's id is its row here.
const SoundEntry kSounds[] = {
    {"sfx/sfx000.dat", &machineGunShotSound, Rate, 22050},
    {"sfx/sfx001.dat", &crateDropSound, NoSetting, 0},
    {"sfx/sfx002.dat", &pickupCollectedSound, Rate, 22050},
    {"sfx/sfx003.dat", &crateBurstSound, NoSetting, 0},
    {"sfx/sfx004.dat", &reloadSound, Rate, 22050},
    {"sfx/sfx005.dat", &newTopScoreSound, Rate, 22050},
    {"sfx/sfx006.dat", &landingSounds[0], Rate, 22050},
    {"sfx/sfx007.dat", &landingSounds[2], Rate, 22050},
    {"sfx/sfx008.dat", &landingSounds[3], Rate, 16000},
    {"sfx/sfx009.dat", &landingSounds[1], Rate, 16000},
    {"sfx/sfx010.dat", &landingSounds[4], Rate, 16000},
    {"sfx/sfx011.dat", &landingSounds[5], Rate, 16000},
    {"sfx/sfx012.dat", &landingSounds[6], Rate, 16000},
    {"sfx/sfx013.dat", &chuteShotSounds[0], Rate, 22050},
    {"sfx/sfx014.dat", &chuteShotSounds[1], Rate, 16000},
    {"sfx/sfx015.dat", &chuteShotSounds[2], Rate, 16000},
    {"sfx/sfx016.dat", &chuteShotSounds[4], Rate, 16000},
    {"sfx/sfx017.dat", &chuteShotSounds[3], Rate, 16000},
    {"sfx/sfx018.dat", &bunnyDeathSounds[1], Rate, 16000},
    {"sfx/sfx019.dat", &bunnyDeathSounds[2], Rate, 16000},
    {"sfx/sfx021.dat", &bunnyDeathSounds[3], Rate, 16000},
    {"sfx/sfx022.dat", &bunnyDeathSounds[4], Rate, 16000},
    {"sfx/sfx023.dat", &bunnyDeathSounds[5], Rate, 16000},
    {"sfx/sfx020.dat", &bunnyDeathSounds[0], Rate, 16000},
    {"sfx/sfx024.dat", &shotgunBlastSound, NoSetting, 0},
    {"sfx/sfx025.dat", &pickupLostSound, NoSetting, 0},
    {"sfx/sfx026.dat", &shotgunPumpSound1, NoSetting, 0},
    {"sfx/sfx027.dat", &shotgunPumpSound2, NoSetting, 0},
    {"sfx/sfx028.dat", &shotgunKillSound, NoSetting, 0},
    {"sfx/sfx029.dat", &shotgunKillExtraSound, Rate, 16000},
    {"sfx/sfx030.dat", &splatSound, Volume, 70},
};

struct SongEntry {
    const char* file;
    MusicId* role;
    int32_t repeats;  // 0: played once
};

const SongEntry kSongs[] = {
    {"music/mc001.dat", &gameSong, 9999},
    {"music/mc000.dat", &titleSong, 9999},
    {"music/mc003.dat", &landingSong, 0},
    {"music/mc002.dat", &gameOverSong, 0},
};

}  // namespace

void LoadAudio() {
    InitSoundBank();
    InitMusic();
    for (const SoundEntry& sound : kSounds) {
        *sound.role = LoadSoundEffect(sound.file, kCatalogueFlags);
        // A failed load needs no check here, as both setters just return 0 for -1.
        if (sound.kind == Rate) SetSoundFrequency(*sound.role, sound.value);
        if (sound.kind == Volume) SetSoundVolume(*sound.role, sound.value);
    }
    ConvertSoundEffectsAhead();
    for (const SongEntry& song : kSongs) {
        *song.role = LoadSong(song.file);
        if (song.repeats) SetSongRepeats(*song.role, song.repeats);
    }
    PlaySong(titleSong);
}

// Status 1 blocks a new start, which would rewind the sound; an empty slot gives -1 and goes on to
// PlaySoundEffect, which ignores it.
void PlayIfIdle(SoundId id) {
    if (GetSoundStatus(id) != 1) PlaySoundEffect(id, 0);
}

// Here n must be above 0 and at most the number of ids in the group. With n = 7, a Rand() of 41
// picks index 6. The number is drawn even when the chosen sound is busy or missing, so that audio
// never shifts the random sequence.
void PlayRandomSound(const SoundId* group, int32_t n) {
    int32_t r = Rand() % n;
    PlayIfIdle(group[r]);
}
