// The sound device: static buffers of 8-bit mono samples, each with its own
// playback rate, volume and pan, mixed on the audio thread (SDL_mixer, one
// mixer channel per buffer). In headless runs nothing is opened: the device is
// virtual and a started sound counts as playing for its length in virtual
// milliseconds at its rate, so runs come out the same on every machine.
#pragma once
#include <cstdint>

namespace plat {

struct SoundDevice;
struct SoundBuffer;

constexpr int32_t kMaxSoundBuffers = 256;
constexpr uint32_t kSoundStatusPlaying = 1;
constexpr uint32_t kSoundStatusLooping = 4;
constexpr uint32_t kSoundPlayLooping = 1;
constexpr int32_t kSoundVolumeMin = -10000;  // hundredths of a dB
constexpr int32_t kSoundPanLeft = -10000, kSoundPanRight = 10000;
constexpr int32_t kSoundBufferMinBytes = 4;
// The longest sound: 16 MiB samples, 25 minutes at 11025 a second, far
// beyond any game's need and within what the converter can count.
constexpr int32_t kSoundBufferMaxBytes = 16 << 20;
constexpr int32_t kSoundBufferRate = 11025;  // every buffer's own rate until set

// The default output, or null when there is none (no sound card, or the
// "sound" set-up step asked to fail). Each open takes a reference.
SoundDevice* OpenSoundDevice();
void AddSoundDeviceRef(SoundDevice* device);
void ReleaseSoundDevice(SoundDevice* device);
bool SoundDeviceIsVirtual(const SoundDevice* device);
int32_t SoundDeviceRate(const SoundDevice* device);

// Music rendered into the same output, called on the audio thread with
// interleaved stereo 16-bit frames to fill.
using MusicRenderer = void (*)(int16_t* stereo, int32_t frames, void* context);
bool AttachMusicRenderer(SoundDevice* device, MusicRenderer renderer, void* context);
void DetachMusicRenderer(SoundDevice* device);

// A buffer of `byteCount` samples, all silence (128), stopped at its start.
// Null when the length is out of range or every buffer is taken.
SoundBuffer* CreateSoundBuffer(SoundDevice* device, int32_t byteCount, uint32_t creationFlags);
uint32_t SoundBufferFlags(const SoundBuffer* buffer);
void ReleaseSoundBuffer(SoundBuffer* buffer);

// Write access to the samples; the mixer sees them after the unlock.
bool LockSoundBuffer(SoundBuffer* buffer, uint8_t** samples, int32_t* length);
bool UnlockSoundBuffer(SoundBuffer* buffer);

bool SetSoundBufferPosition(SoundBuffer* buffer, int32_t position);  // 0 only
bool PlaySoundBuffer(SoundBuffer* buffer, uint32_t playFlags);
bool StopSoundBuffer(SoundBuffer* buffer);
uint32_t SoundBufferStatus(SoundBuffer* buffer);

// Attenuation in hundredths of a dB, 0 (full) down to kSoundVolumeMin.
bool SetSoundBufferVolume(SoundBuffer* buffer, int32_t attenuation);
int32_t SoundBufferVolume(const SoundBuffer* buffer);
bool SetSoundBufferPan(SoundBuffer* buffer, int32_t pan);
// Samples per second, 100 to 100000 (0: the buffer's own 11025). The buffer is
// resampled for the output, so a sound that is playing stops.
bool SetSoundBufferRate(SoundBuffer* buffer, int32_t samplesPerSecond);
int32_t SoundBufferRate(const SoundBuffer* buffer);

}  // namespace plat
