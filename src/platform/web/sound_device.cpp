// The sound device in the page: each buffer is a slot of the page's Web Audio
// voices (sound.js). Whether a sound counts as playing is worked out on the
// caller's clock, as on the desktop, whatever the page's audio does. A silent
// device hands nothing to the page.
#include "platform/sound_device.h"
#include "platform/sound_rules.h"

#include <vector>

#include "platform/web/machine.h"

namespace plat {

struct SoundDevice {
    int32_t refs = 0;
    bool isVirtual = false;
    int32_t rate = 22050;  // the synthesizer is asked for this rate, as on the desktop
};

struct SoundBuffer {
    bool inUse = false;
    int32_t slot = 0;
    uint32_t flags = 0;
    int32_t length = 0;            // the samples the sound lasts
    std::vector<uint8_t> samples;  // the first of them; silence follows
    int32_t rate = kSoundBufferRate;
    int32_t volume = 0;
    bool handedOver = false;  // the page holds the samples
    bool playing = false;
    bool looping = false;
    uint64_t startedAt = 0;
};

namespace {

SoundDevice device;
SoundBuffer buffers[kMaxSoundBuffers];

bool Real() { return !device.isVirtual; }

}  // namespace

SoundDevice* OpenSoundDevice(bool silent) {
    if (device.refs > 0) {
        ++device.refs;
        return &device;
    }
    device = SoundDevice{};
    device.isVirtual = silent;
    device.refs = 1;
    return &device;
}

bool SoundDeviceOpen() { return device.refs > 0; }

void ReleaseSoundDevice(SoundDevice* d) {
    if (!d || d->refs <= 0 || --d->refs > 0) return;
    for (SoundBuffer& b : buffers)
        if (b.inUse) ReleaseSoundBuffer(&b);
}

bool SoundDeviceIsVirtual(const SoundDevice* d) { return d && d->isVirtual; }
int32_t SoundDeviceRate(const SoundDevice* d) { return d ? d->rate : 0; }

// The page's synthesizer plays into its own audio node: the renderer is never
// called, but it holds the device as on the desktop.
bool AttachMusicRenderer(SoundDevice* d, MusicRenderer, void*) {
    if (!d || d->refs <= 0) return false;
    ++d->refs;
    return true;
}

void DetachMusicRenderer(SoundDevice* d) { ReleaseSoundDevice(d); }

SoundBuffer* CreateSoundBuffer(SoundDevice* d, int32_t byteCount, int32_t stored, uint32_t creationFlags) {
    if (!d || d->refs <= 0 || !SoundBufferSizeAllowed(byteCount, stored)) return nullptr;
    SoundBuffer* b = TakeSoundBuffer(buffers, byteCount, stored, creationFlags);
    if (b) b->slot = int32_t(b - buffers);
    return b;
}

void ReleaseSoundBuffer(SoundBuffer* b) {
    if (!b || !b->inUse) return;
    if (b->handedOver) web_sound_release(b->slot);
    *b = SoundBuffer{};
}

bool LockSoundBuffer(SoundBuffer* b, uint8_t** samples, int32_t* length) {
    if (!b || !b->inUse) return false;
    StopSoundBuffer(b);
    *samples = b->samples.data();
    *length = int32_t(b->samples.size());
    return true;
}

bool UnlockSoundBuffer(SoundBuffer* b) {
    if (!b || !b->inUse) return false;
    if (!Real()) return true;
    if (!web_sound_create(b->slot, b->samples.data(), int32_t(b->samples.size()), b->length)) return false;
    b->handedOver = true;
    return web_sound_set_rate(b->slot, b->rate) && web_sound_set_volume(b->slot, b->volume);
}

bool SetSoundBufferPosition(SoundBuffer* b, int32_t position) {
    if (!b || !b->inUse || position != 0) return false;
    // A stopped buffer is always at its start; a playing one starts over.
    if (!b->playing || !b->handedOver) return true;
    return web_sound_play(b->slot) != 0;
}

bool PlaySoundBuffer(SoundBuffer* b, uint32_t playFlags) {
    if (!b || !b->inUse) return false;
    b->looping = (playFlags & kSoundPlayLooping) != 0;
    if (Real() && (!b->handedOver || !web_sound_play(b->slot))) return false;
    b->playing = true;
    return true;
}

bool SoundBufferExists(const SoundBuffer* b) { return b && b->inUse; }
bool SoundBufferPlaying(const SoundBuffer* b) { return b && b->inUse && b->playing; }
bool SoundBufferEnds(const SoundBuffer* b) { return SoundBufferPlaying(b) && !b->looping; }

void SetSoundBufferStart(SoundBuffer* b, uint64_t now) {
    if (b && b->inUse) b->startedAt = now;
}

bool StopSoundBuffer(SoundBuffer* b) {
    if (!b || !b->inUse) return false;
    b->playing = false;
    if (b->handedOver) web_sound_stop(b->slot);
    return true;
}

uint32_t SoundBufferStatus(SoundBuffer* b, uint64_t now) { return ClockedSoundStatus(b, now); }

bool SetSoundBufferVolume(SoundBuffer* b, int32_t attenuation) {
    if (!b || !b->inUse || !SoundVolumeAllowed(attenuation)) return false;
    b->volume = attenuation;
    if (b->handedOver) web_sound_set_volume(b->slot, attenuation);
    return true;
}

int32_t SoundBufferVolume(const SoundBuffer* b) { return b && b->inUse ? b->volume : 0; }

bool SetSoundBufferRate(SoundBuffer* b, int32_t samplesPerSecond) {
    if (!b || !b->inUse) return false;
    if (!ChooseSoundRate(&samplesPerSecond)) return false;
    if (samplesPerSecond == b->rate) return true;
    StopSoundBuffer(b);
    b->rate = samplesPerSecond;
    return !b->handedOver || web_sound_set_rate(b->slot, samplesPerSecond);
}

uint32_t SoundBufferFlags(const SoundBuffer* b) { return b && b->inUse ? b->flags : 0; }

int32_t SoundBufferStored(const SoundBuffer* b) { return b && b->inUse ? int32_t(b->samples.size()) : 0; }

// The page converts its sounds itself, as it is handed them.
void ConvertSoundBuffersAhead(SoundDevice*) {}
void WaitForSoundConversions() {}
bool SoundBufferOutput(SoundBuffer*, const uint8_t**, uint32_t*) { return false; }

int32_t SoundBufferRate(const SoundBuffer* b) { return b && b->inUse ? b->rate : 0; }

}  // namespace plat
