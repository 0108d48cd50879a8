// The sound-effect bank: 256 slots of 8-bit mono sounds loaded from RIFF WAVE files.
#pragma once
#include <cstdint>

#include "platform/sound_device.h"

using SoundId = int32_t;  // slot 0 to 255; -1 (a failed load) acts as an empty slot

constexpr int32_t kSoundSlots = 256;

// The samples all the bank's sounds may hold together, as their files hold
// them (the silence a sound declares past its file's end is not held): room
// for the longest sound beside the game's others. Every one of them is
// converted for the output, at up to 8 bytes each at the game's rates.
constexpr int64_t kSoundBankMaxSamples = int64_t(32) << 20;

// Buffer creation flags: how a buffer is kept, and what may be set on it.
constexpr uint32_t kSoundStatic = 0x02;
constexpr uint32_t kSoundMixedInSoftware = 0x08;
constexpr uint32_t kSoundRateControl = 0x20;
constexpr uint32_t kSoundPanControl = 0x40;
constexpr uint32_t kSoundVolumeControl = 0x80;

struct SoundSlot {
    plat::SoundBuffer* buffer;  // null while the slot is empty
    int32_t state;              // 0 free, 1 claimed by a load
    int32_t fileSampleRate;     // as the file declares; playback never uses it
    int32_t byteCount;
    int32_t slotIndex;
};

extern SoundSlot soundBank[kSoundSlots];
extern plat::SoundDevice* soundDevice;
extern int32_t soundInitPending;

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
// After the loads and their settings: every sound is converted for the output
// on a loader thread, off the way to the first frame. A sound played before
// its turn is converted (or waited for) as it starts, so it is never skipped.
int32_t ConvertSoundEffectsAhead();
