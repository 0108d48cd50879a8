// The browser's side of the sound device (platform/sound_slots.cpp): each
// buffer is a slot of the page's Web Audio voices (sound.js), which converts
// its sounds itself as it is handed them.
#include "platform/sound_slots.h"
#include "platform/web/machine.h"

namespace plat {

namespace {
bool handedOver[kMaxSoundBuffers];  // the page holds the buffer's samples
}  // namespace

bool OpenSoundOutput(int32_t*) { return true; }  // the synthesizer is asked for 22050, as on the desktop
void CloseSoundOutput() {}
void StopSoundWork() {}

// The page's synthesizer plays into its own audio node: the renderer is never
// called, but it holds the device as on the desktop.
bool AttachMusicOutput(MusicRenderer, void*) { return true; }
void DetachMusicOutput() {}

void SoundSlotTaken(SoundBuffer* b) { handedOver[b->slot] = false; }

void SoundSlotFreed(SoundBuffer* b) {
    if (handedOver[b->slot]) web_sound_release(b->slot);
    handedOver[b->slot] = false;
}

void SoundSlotWriting(SoundBuffer*) {}

bool SoundSlotWritten(SoundBuffer* b) {
    if (!web_sound_create(b->slot, b->samples.data(), int32_t(b->samples.size()), b->length)) return false;
    handedOver[b->slot] = true;
    return web_sound_set_rate(b->slot, b->rate) && web_sound_set_volume(b->slot, b->volume);
}

bool SoundSlotRestart(SoundBuffer* b) { return !handedOver[b->slot] || web_sound_play(b->slot) != 0; }
bool SoundSlotPlay(SoundBuffer* b) { return handedOver[b->slot] && web_sound_play(b->slot) != 0; }

void SoundSlotStop(SoundBuffer* b) {
    if (handedOver[b->slot]) web_sound_stop(b->slot);
}

void SoundSlotVolume(SoundBuffer* b) {
    if (handedOver[b->slot]) web_sound_set_volume(b->slot, b->volume);
}

bool SoundSlotRate(SoundBuffer* b, int32_t rate) {
    b->rate = rate;
    return !handedOver[b->slot] || web_sound_set_rate(b->slot, rate);
}

void ConvertSoundSlotsAhead() {}
void WaitForSoundConversions() {}
bool SoundSlotOutput(SoundBuffer*, const uint8_t**, uint32_t*) { return false; }

}  // namespace plat
