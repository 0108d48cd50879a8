// The sound device: static buffers of 8-bit mono samples, each with its own
// playback rate and volume, mixed on the audio thread (SDL_mixer, one mixer
// channel per buffer). A silent device opens nothing: its buffers keep their
// samples and their clock only, so runs come out the same on every machine.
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
constexpr int32_t kSoundBufferMinBytes = 4;
// The longest sound: 16 MiB samples, 25 minutes at 11025 a second, far
// beyond any game's need and within what the converter can count.
constexpr int32_t kSoundBufferMaxBytes = 16 << 20;
constexpr int32_t kSoundBufferRate = 11025;  // every buffer's own rate until set

// The default output, or null when there is none (no sound card). A silent
// device opens nothing and plays nothing. Each open takes a reference; while
// one is held, later opens share the device as it is.
SoundDevice* OpenSoundDevice(bool silent);
bool SoundDeviceOpen();
void ReleaseSoundDevice(SoundDevice* device);
bool SoundDeviceIsVirtual(const SoundDevice* device);
int32_t SoundDeviceRate(const SoundDevice* device);

// Music rendered into the same output, called on the audio thread with
// interleaved stereo 16-bit frames to fill.
using MusicRenderer = void (*)(int16_t* stereo, int32_t frames, void* context);
bool AttachMusicRenderer(SoundDevice* device, MusicRenderer renderer, void* context);
void DetachMusicRenderer(SoundDevice* device);

// A buffer that lasts `byteCount` samples, all silence (128), stopped at its
// start. Only its first `stored` samples are kept (0 to byteCount): the rest
// is silence that is neither stored nor converted for the output, so a short
// file that declares a long sound costs what the file holds. Null when a
// count is out of range, every buffer is taken or the memory is not there.
SoundBuffer* CreateSoundBuffer(SoundDevice* device, int32_t byteCount, int32_t stored, uint32_t creationFlags);
uint32_t SoundBufferFlags(const SoundBuffer* buffer);
int32_t SoundBufferStored(const SoundBuffer* buffer);
void ReleaseSoundBuffer(SoundBuffer* buffer);

// Write access to the stored samples (`length` of them); the mixer sees them
// once they are converted for the output. The unlock only checks that they
// can be: false when they cannot (then the buffer plays nothing).
bool LockSoundBuffer(SoundBuffer* buffer, uint8_t** samples, int32_t* length);
bool UnlockSoundBuffer(SoundBuffer* buffer);
// Converts every buffer whose samples or rate changed since its last
// conversion on a loader thread of its own, in buffer order, so that no
// conversion holds up the first frame. A buffer played, restarted or read
// before the loader reaches it is converted there and then; one the loader
// is converting is waited for. Without a thread they are all converted now.
// A conversion that finds no memory leaves that buffer silent (said once):
// it cannot be started, as a buffer whose rate could not be set.
void ConvertSoundBuffersAhead(SoundDevice* device);
// Until the loader thread has converted what it was given.
void WaitForSoundConversions();
// The bytes the output mixes for the buffer, as converted (now, if they were
// not yet); false where the device converts nothing itself (a silent device,
// the browser) or they could not be converted. For tests.
bool SoundBufferOutput(SoundBuffer* buffer, const uint8_t** bytes, uint32_t* length);

// A sound counts as playing for its length at its rate on the caller's clock
// (`now` and the start in the same milliseconds), whatever the mixer does,
// so that every run on every machine hears the same sounds end. Once seen
// ended a sound stays ended. A looping play repeats what the output holds:
// the stored samples and a short tail of the silence after them.
bool SetSoundBufferPosition(SoundBuffer* buffer, int32_t position);  // 0 only
bool PlaySoundBuffer(SoundBuffer* buffer, uint32_t playFlags);        // from its start
void SetSoundBufferStart(SoundBuffer* buffer, uint64_t now);
bool StopSoundBuffer(SoundBuffer* buffer);
uint32_t SoundBufferStatus(SoundBuffer* buffer, uint64_t now);
bool SoundBufferExists(const SoundBuffer* buffer);
bool SoundBufferPlaying(const SoundBuffer* buffer);
// Playing and not looping: only its status needs the clock.
bool SoundBufferEnds(const SoundBuffer* buffer);

// Attenuation in hundredths of a dB, 0 (full) down to kSoundVolumeMin.
bool SetSoundBufferVolume(SoundBuffer* buffer, int32_t attenuation);
int32_t SoundBufferVolume(const SoundBuffer* buffer);
// Samples per second, 100 to 100000 (0: the buffer's own 11025). The buffer is
// resampled for the output, so a sound that is playing stops.
bool SetSoundBufferRate(SoundBuffer* buffer, int32_t samplesPerSecond);
int32_t SoundBufferRate(const SoundBuffer* buffer);

}  // namespace plat
