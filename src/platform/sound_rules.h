// The rules every machine's sound buffers follow, kept in one place so that
// the desktop and the browser answer "is it playing" alike, frame for frame:
// a recording made on one replays on the other.
#pragma once
#include <cstdint>

#include "platform/sound_device.h"

namespace plat {

inline bool SoundBufferSizeAllowed(int32_t byteCount) {
    return byteCount >= kSoundBufferMinBytes && byteCount <= kSoundBufferMaxBytes;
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

}  // namespace plat
