// The sound-effect bank: 256 slots of 8-bit mono sounds loaded from RIFF WAVE files.
#pragma once
#include <cstdint>

using SoundId = int32_t;  // slot 0 to 255; -1 (a failed load) acts as an empty slot

constexpr int32_t kSoundSlots = 256;

// How many times each slot's sound was actually started (headless dump).
extern uint32_t soundStarts[kSoundSlots];

int32_t InitSoundBank();
SoundId LoadSoundEffect(const char* fileName, uint32_t creationFlags);
int32_t PlaySoundEffect(SoundId id, uint32_t playFlags);
int32_t GetSoundStatus(SoundId id);
int32_t SetSoundVolume(SoundId id, int32_t percent);
int32_t SetSoundFrequency(SoundId id, int32_t samplesPerSecond);
int32_t StopSoundEffect(SoundId id);
int32_t StopAllSoundEffects();
int32_t ShutdownSoundBank();
