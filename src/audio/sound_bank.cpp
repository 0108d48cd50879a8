#include "audio/sound_bank.h"

uint32_t soundStarts[kSoundSlots];

int32_t InitSoundBank() { return 0; }
SoundId LoadSoundEffect(const char*, uint32_t) { return -1; }
int32_t PlaySoundEffect(SoundId, uint32_t) { return 1; }
int32_t GetSoundStatus(SoundId) { return -1; }
int32_t SetSoundVolume(SoundId, int32_t) { return 0; }
int32_t SetSoundFrequency(SoundId, int32_t) { return 0; }
int32_t StopSoundEffect(SoundId) { return 1; }
int32_t StopAllSoundEffects() { return 1; }
int32_t ShutdownSoundBank() { return 1; }
