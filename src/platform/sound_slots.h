// The sound device's records, kept once for every machine (sound_slots.cpp):
// which buffers are taken, their samples, rate and volume, and whether each
// counts as playing on the caller's clock. Each machine supplies the calls
// below to make real sound of them; a silent device never calls them.
// Never included outside src/platform.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/sound_device.h"

namespace plat {

struct SoundDevice {
    int32_t refs = 0;
    bool isVirtual = false;
    int32_t rate = 22050;  // the output's, which the synthesizer is asked for
};

struct SoundBuffer {
    bool inUse = false;
    int32_t slot = 0;  // its place among the buffers, and its machine's channel
    uint32_t flags = 0;
    int32_t length = 0;            // the samples the sound lasts
    std::vector<uint8_t> samples;  // the first of them; silence follows
    int32_t rate = kSoundBufferRate;
    int32_t volume = 0;
    // On the caller's clock: when the sound was started, and whether it
    // still counts as playing.
    bool playing = false;
    bool looping = false;
    uint64_t startedAt = 0;
};

SoundBuffer* SoundSlot(int32_t slot);

// Supplied by each machine, for a device that is not silent.
bool OpenSoundOutput(int32_t* rate);
void CloseSoundOutput();
bool AttachMusicOutput(MusicRenderer renderer, void* context);
void DetachMusicOutput();
void SoundSlotTaken(SoundBuffer* buffer);
void SoundSlotFreed(SoundBuffer* buffer);
void SoundSlotWriting(SoundBuffer* buffer);
bool SoundSlotWritten(SoundBuffer* buffer);
bool SoundSlotPlay(SoundBuffer* buffer);     // from its start, looping as it says
bool SoundSlotRestart(SoundBuffer* buffer);  // a playing one, from its start
void SoundSlotStop(SoundBuffer* buffer);
void SoundSlotVolume(SoundBuffer* buffer);
bool SoundSlotRate(SoundBuffer* buffer, int32_t rate);  // stopped; sets its rate
void ConvertSoundSlotsAhead();
bool SoundSlotOutput(SoundBuffer* buffer, const uint8_t** bytes, uint32_t* length);
// Whatever the machine does on threads of its own stops before the buffers go.
void StopSoundWork();

}  // namespace plat
