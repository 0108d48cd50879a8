/*
 * Loads sound files into device buffers and plays them by slot number. LoadSoundEffect reads a
 * file, claims the first free slot and copies the samples into a locked buffer; the play, status
 * and setting calls then reach that buffer through BufferOf. InitSoundBank must run first, as it
 * opens the soundDevice that the buffers are created on and that the music player shares.
 */
#include "audio/sound_bank.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/wave_reader.h"
#include "session/device_calls.h"
#include "session/devices.h"

SoundSlot soundBank[kSoundSlots];
plat::SoundDevice* soundDevice = nullptr;
int32_t soundInitPending = 1;
uint32_t soundStarts[kSoundSlots];

namespace {

// Null also for a slot that was claimed but got no buffer, so callers need only this one test.
plat::SoundBuffer* BufferOf(SoundId id) {
    if (id < 0 || id >= kSoundSlots) return nullptr;
    return soundBank[id].buffer;
}

int64_t SamplesHeld() {
    int64_t held = 0;
    for (const SoundSlot& slot : soundBank) held += session::SoundBufferStored(slot.buffer);
    return held;
}

}  // namespace

int32_t InitSoundBank() {
    if (soundInitPending) {
        std::memset(soundBank, 0, sizeof soundBank);
        // Cleared first: a device that cannot be opened is not retried.
        soundInitPending = 0;
        soundDevice = session::OpenSoundDevice();
        if (!soundDevice) return 0;
    }
    // On the first call the table is all zero and nothing is released; a later call empties every
    // slot but keeps the device.
    for (int32_t i = 0; i < kSoundSlots; ++i) {
        SoundSlot& slot = soundBank[i];
        if (slot.buffer) {
            session::StopSoundBuffer(slot.buffer);
            session::ReleaseSoundBuffer(slot.buffer);
        }
        slot = SoundSlot{nullptr, 0, 0, 0, i};
        soundStarts[i] = 0;
    }
    return 1;
}

SoundId LoadSoundEffect(const char* fileName, uint32_t creationFlags) {
    SoundId id = -1;
    for (int32_t i = 0; i < kSoundSlots && id < 0; ++i)
        if (soundBank[i].state == 0) id = i;
    if (id < 0) return -1;

    WaveInfo info{};
    std::vector<uint8_t> data;
    // The room is what the bank's limit leaves: with 30 MiB held, a file holding 3 MiB meets a
    // room of 2 MiB and gives kWaveNoRoom.
    const int32_t read = ReadWaveFile(fileName, &info, &data, uint64_t(kSoundBankMaxSamples - SamplesHeld()));
    if (read == kWaveNoRoom)
        std::fprintf(stderr, "lopstrike: the sound %s is left out: the sounds may hold %lld MiB samples in all\n",
                     fileName, static_cast<long long>(kSoundBankMaxSamples >> 20));
    if (read != 0) return -1;

    SoundSlot& slot = soundBank[id];
    // Claimed before the buffer exists: a failure from here on uses up the slot, while an
    // unreadable file above leaves it for the next load.
    slot.state = 1;
    slot.fileSampleRate = info.fileSampleRate;
    slot.byteCount = info.byteCount;

    if (!soundDevice) return -1;
    // A file that declares 1000 samples but holds 600 passes 1000 as the length and 600 as the
    // stored count.
    slot.buffer = session::CreateSoundBuffer(soundDevice, slot.byteCount, info.storedCount,
                                           creationFlags | kSoundStatic | kSoundMixedInSoftware);
    if (!slot.buffer) return -1;

    uint8_t* region = nullptr;
    int32_t regionLength = 0;
    bool filled = session::LockSoundBuffer(slot.buffer, &region, &regionLength);
    if (filled) {
        // The smaller size keeps the copy inside both the vector and the locked region.
        const size_t count = data.size() < size_t(regionLength) ? data.size() : size_t(regionLength);
        if (count > 0) std::memcpy(region, data.data(), count);
        // A sound too large to convert for the output is missing; its
        // conversion itself comes later (ConvertSoundEffectsAhead).
        filled = session::UnlockSoundBuffer(slot.buffer);
    }
    if (!filled) {
        // The slot stays claimed, but keeps no samples that can never sound.
        session::ReleaseSoundBuffer(slot.buffer);
        slot.buffer = nullptr;
        return -1;
    }
    return id;
}

int32_t PlaySoundEffect(SoundId id, uint32_t playFlags) {
    plat::SoundBuffer* buffer = BufferOf(id);
    // A missing sound counts as success; 0 means that a device call failed, and soundStarts is
    // then left as it was.
    if (!buffer) return 1;
    if (!session::SetSoundBufferPosition(buffer, 0)) return 0;
    if (!session::PlaySoundBuffer(buffer, playFlags)) return 0;
    ++soundStarts[id];
    return 1;
}

int32_t GetSoundStatus(SoundId id) {
    plat::SoundBuffer* buffer = BufferOf(id);
    if (!buffer) return -1;
    return int32_t(session::SoundBufferStatus(buffer));
}

// Works in hundredths of a decibel: 70 percent gives 30 * 70 - 3000 = -900, which is -9 dB.
int32_t SetSoundVolume(SoundId id, int32_t percent) {
    plat::SoundBuffer* buffer = BufferOf(id);
    if (!buffer) return 0;
    // 0.3 dB a percentage point: 100 is full volume, 0 is -30 dB.
    return session::SetSoundBufferVolume(buffer, 30 * percent - 3000) ? 1 : 0;
}

int32_t SetSoundFrequency(SoundId id, int32_t samplesPerSecond) {
    plat::SoundBuffer* buffer = BufferOf(id);
    if (!buffer) return 0;
    return session::SetSoundBufferRate(buffer, samplesPerSecond) ? 1 : 0;
}

int32_t StopSoundEffect(SoundId id) {
    plat::SoundBuffer* buffer = BufferOf(id);
    if (buffer) {
        session::StopSoundBuffer(buffer);
        session::SetSoundBufferPosition(buffer, 0);
    }
    return 1;
}

int32_t StopAllSoundEffects() {
    for (SoundId id = 0; id < kSoundSlots; ++id) StopSoundEffect(id);
    return 1;
}

int32_t ConvertSoundEffectsAhead() {
    session::ConvertSoundBuffersAhead(soundDevice);
    return 1;
}

int32_t ShutdownSoundBank() {
    StopAllSoundEffects();
    // Buffers go before the device they were created on.
    for (SoundSlot& slot : soundBank) {
        if (!slot.buffer) continue;
        session::ReleaseSoundBuffer(slot.buffer);
        slot.buffer = nullptr;
    }
    if (soundDevice) {
        session::ReleaseSoundDevice(soundDevice);
        soundDevice = nullptr;
    }
    return 1;
}
