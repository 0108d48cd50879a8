// The sound device's bookkeeping, the same on every machine; what is heard is
// the machine's (sound_slots.h). Whether a sound counts as playing is worked
// out on the caller's clock, whatever the output does, so that a recording
// made on one machine replays on another frame for frame.
#include "platform/sound_slots.h"

#include "platform/sound_rules.h"

namespace plat {

namespace {

// One device and one fixed array of buffers serve the whole program, and callers hold pointers
// straight into them. Calls change the record here and, unless the device is silent, pass the
// change on to the machine.
SoundDevice device;
SoundBuffer buffers[kMaxSoundBuffers];

// Asks the shared device, since the buffer calls are given no device of their own.
bool Real() { return !device.isVirtual; }

}  // namespace

SoundBuffer* SoundSlot(int32_t slot) { return &buffers[slot]; }

SoundDevice* OpenSoundDevice(bool silent) {
    // Later opens share the device already open, and their silent argument is ignored.
    if (device.refs > 0) {
        ++device.refs;
        return &device;
    }
    device = SoundDevice{};
    device.isVirtual = silent;
    // On failure refs is still 0, so the device counts as closed and the next call starts afresh.
    if (!silent && !OpenSoundOutput(&device.rate)) return nullptr;
    device.refs = 1;
    return &device;
}

bool SoundDeviceOpen() { return device.refs > 0; }

// Only the last release gets past the first line. By then refs is 0 but isVirtual still holds, so
// the buffers freed in the loop are reported to the machine before its output closes.
void ReleaseSoundDevice(SoundDevice* d) {
    if (!d || d->refs <= 0 || --d->refs > 0) return;
    StopSoundWork();
    for (SoundBuffer& b : buffers)
        if (b.inUse) ReleaseSoundBuffer(&b);
    if (!d->isVirtual) CloseSoundOutput();
}

bool SoundDeviceIsVirtual(const SoundDevice* d) { return d && d->isVirtual; }
int32_t SoundDeviceRate(const SoundDevice* d) { return d ? d->rate : 0; }

bool AttachMusicRenderer(SoundDevice* d, MusicRenderer renderer, void* context) {
    if (!d || d->refs <= 0) return false;
    // Attached music holds a reference of its own: the device outlasts its opener's release until
    // DetachMusicRenderer gives this one back.
    ++d->refs;
    if (d->isVirtual) return true;
    return AttachMusicOutput(renderer, context);
}

void DetachMusicRenderer(SoundDevice* d) {
    if (!d || d->refs <= 0) return;
    // The music goes first, because dropping its reference may close the output.
    if (!d->isVirtual) DetachMusicOutput();
    ReleaseSoundDevice(d);
}

SoundBuffer* CreateSoundBuffer(SoundDevice* d, int32_t byteCount, int32_t stored, uint32_t creationFlags) {
    if (!d || d->refs <= 0 || !SoundBufferSizeAllowed(byteCount, stored)) return nullptr;
    SoundBuffer* b = TakeSoundBuffer(buffers, byteCount, stored, creationFlags);
    if (!b) return nullptr;
    // The index must be set before the machine hears of the buffer, as it names the machine's
    // channel too.
    b->slot = int32_t(b - buffers);
    if (!d->isVirtual) SoundSlotTaken(b);
    return b;
}

void ReleaseSoundBuffer(SoundBuffer* b) {
    if (!b || !b->inUse) return;
    // Told before the reset below, which wipes the slot number and the samples.
    if (Real()) SoundSlotFreed(b);
    *b = SoundBuffer{};
}

bool LockSoundBuffer(SoundBuffer* b, uint8_t** samples, int32_t* length) {
    if (!b || !b->inUse) return false;
    // The sound stops before its samples are handed out for writing; unlocking does not start it
    // again.
    StopSoundBuffer(b);
    if (Real()) SoundSlotWriting(b);
    *samples = b->samples.data();
    *length = int32_t(b->samples.size());
    return true;
}

bool UnlockSoundBuffer(SoundBuffer* b) {
    if (!b || !b->inUse) return false;
    if (!Real()) return true;
    return SoundSlotWritten(b);
}

void ConvertSoundBuffersAhead(SoundDevice* d) {
    if (!d || d->refs <= 0 || d->isVirtual) return;
    ConvertSoundSlotsAhead();
}

bool SetSoundBufferPosition(SoundBuffer* b, int32_t position) {
    if (!b || !b->inUse || position != 0) return false;
    // A stopped buffer is always at its start; a playing one starts over.
    if (!b->playing || !Real()) return true;
    return SoundSlotRestart(b);
}

bool PlaySoundBuffer(SoundBuffer* b, uint32_t playFlags) {
    if (!b || !b->inUse) return false;
    // Set before the machine is called, which reads the looping choice from the buffer. If the
    // machine refuses, playing keeps its earlier value. The start time is not touched here:
    // SetSoundBufferStart gives it.
    b->looping = (playFlags & kSoundPlayLooping) != 0;
    if (Real() && !SoundSlotPlay(b)) return false;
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
    if (Real()) SoundSlotStop(b);
    return true;
}

uint32_t SoundBufferStatus(SoundBuffer* b, uint64_t now) { return ClockedSoundStatus(b, now); }

bool SetSoundBufferVolume(SoundBuffer* b, int32_t attenuation) {
    if (!b || !b->inUse || !SoundVolumeAllowed(attenuation)) return false;
    b->volume = attenuation;
    if (Real()) SoundSlotVolume(b);
    return true;
}

int32_t SoundBufferVolume(const SoundBuffer* b) { return b && b->inUse ? b->volume : 0; }

bool SetSoundBufferRate(SoundBuffer* b, int32_t samplesPerSecond) {
    if (!b || !b->inUse) return false;
    if (!ChooseSoundRate(&samplesPerSecond)) return false;
    // Compared after ChooseSoundRate, which may alter the value. An unchanged rate leaves a
    // playing sound alone, while a new one stops it.
    if (samplesPerSecond == b->rate) return true;
    StopSoundBuffer(b);
    if (!Real()) {
        b->rate = samplesPerSecond;
        return true;
    }
    // Here the machine's call sets the buffer's rate itself.
    return SoundSlotRate(b, samplesPerSecond);
}

uint32_t SoundBufferFlags(const SoundBuffer* b) { return b && b->inUse ? b->flags : 0; }
int32_t SoundBufferStored(const SoundBuffer* b) { return b && b->inUse ? int32_t(b->samples.size()) : 0; }
int32_t SoundBufferRate(const SoundBuffer* b) { return b && b->inUse ? b->rate : 0; }

bool SoundBufferOutput(SoundBuffer* b, const uint8_t** bytes, uint32_t* length) {
    if (!b || !b->inUse || !Real()) return false;
    return SoundSlotOutput(b, bytes, length);
}

}  // namespace plat
