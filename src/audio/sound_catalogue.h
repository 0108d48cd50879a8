// Audio: the sound-effect bank, the music player and, in this header, the
// catalogue above them. The folder reads its files and plays through the
// platform and takes its random picks from core; it knows nothing of the game.
//
// The game's sounds and songs by role, and the two ways game code plays a sound.
#pragma once
#include <cstdint>

#include "audio/music_player.h"
#include "audio/sound_bank.h"

extern SoundId machineGunShotSound, crateDropSound, pickupCollectedSound, crateBurstSound,
    reloadSound, newTopScoreSound, shotgunBlastSound, pickupLostSound, shotgunPumpSound1,
    shotgunPumpSound2, shotgunKillSound, shotgunKillExtraSound, splatSound;
extern SoundId landingSounds[7];
extern SoundId chuteShotSounds[5];
extern SoundId bunnyDeathSounds[6];

extern MusicId gameSong, titleSong, landingSong, gameOverSong;

void LoadAudio();
void PlayIfIdle(SoundId id);
void PlayRandomSound(const SoundId* group, int32_t n);
