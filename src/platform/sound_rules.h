// The rules every machine's sound buffers follow, kept in one place so that
// the desktop and the browser answer "is it playing" alike, frame for frame:
// a recording made on one replays on the other.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/sound_device.h"

namespace plat {

inline bool SoundBufferSizeAllowed(int32_t byteCount, int32_t stored) {
    return byteCount >= kSoundBufferMinBytes && byteCount <= kSoundBufferMaxBytes && stored >= 0 &&
           stored <= byteCount;
}

inline bool SoundVolumeAllowed(int32_t attenuation) { return attenuation <= 0 && attenuation >= kSoundVolumeMin; }

// 0 asks for the buffer's own rate; false for a rate no sound is played at.
inline bool ChooseSoundRate(int32_t* samplesPerSecond) {
    if (*samplesPerSecond == 0) *samplesPerSecond = kSoundBufferRate;
    return *samplesPerSecond >= 100 && *samplesPerSecond <= 100000;
}

// Whether a sound started at `startedAt` (game ticks, widened) has played all
// its samples by `now`.
inline bool SoundHasEnded(uint64_t startedAt, uint64_t now, int32_t rate, uint64_t samples) {
    const uint64_t elapsed = now - startedAt;
    // No sound lasts 2^32 ms (16 MiB samples at 100 a second is 46 hours).
    return elapsed >= (uint64_t(1) << 32) || elapsed * uint64_t(rate) >= samples * 1000u;
}

// Both machines' buffer records keep these fields under the same names:
// inUse, flags, length (the samples it lasts), samples (the stored ones),
// rate, playing, looping, startedAt.

// A free buffer of `all`, made afresh to last `byteCount` samples, the first
// `stored` of them kept as silence (128); null when none is free or the
// memory is not there.
template <class Buffer, size_t N>
Buffer* TakeSoundBuffer(Buffer (&all)[N], int32_t byteCount, int32_t stored, uint32_t flags) {
    for (Buffer& b : all) {
        if (b.inUse) continue;
        b = Buffer{};
        try {
            b.samples.assign(size_t(stored), 128);
        } catch (const std::bad_alloc&) {
            b = Buffer{};
            return nullptr;
        }
        b.inUse = true;
        b.flags = flags;
        b.length = byteCount;
        return &b;
    }
    return nullptr;
}

// A buffer's status on the caller's clock; once seen ended a sound stays ended.
template <class Buffer>
uint32_t ClockedSoundStatus(Buffer* b, uint64_t now) {
    if (!b || !b->inUse || !b->playing) return 0;
    if (!b->looping && SoundHasEnded(b->startedAt, now, b->rate, uint64_t(b->length))) {
        b->playing = false;
        return 0;
    }
    return kSoundStatusPlaying | (b->looping ? kSoundStatusLooping : 0);
}

}  // namespace plat
