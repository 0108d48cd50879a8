#include "audio/sound_catalogue.h"

#include "game/random.h"

SoundId machineGunShotSound = -1, crateDropSound = -1, pickupCollectedSound = -1,
        crateBurstSound = -1, reloadSound = -1, newTopScoreSound = -1, shotgunBlastSound = -1,
        pickupLostSound = -1, shotgunPumpSound1 = -1, shotgunPumpSound2 = -1,
        shotgunKillSound = -1, shotgunKillExtraSound = -1, splatSound = -1;
SoundId landingSounds[7] = {-1, -1, -1, -1, -1, -1, -1};
SoundId chuteShotSounds[5] = {-1, -1, -1, -1, -1};
SoundId bunnyDeathSounds[6] = {-1, -1, -1, -1, -1, -1};
MusicId gameSong = -1, titleSong = -1, landingSong = -1, gameOverSong = -1;

void LoadAudio() {}

void PlayIfIdle(SoundId id) {
    if (GetSoundStatus(id) != 1) PlaySoundEffect(id, 0);
}

void PlayRandomSound(const SoundId* group, int32_t n) {
    int32_t r = Rand() % n;
    PlayIfIdle(group[r]);
}
