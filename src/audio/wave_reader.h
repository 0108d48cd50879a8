// The RIFF WAVE reader of the sound bank.
#pragma once
#include <cstdint>
#include <vector>

struct WaveInfo {
    int32_t fileSampleRate;  // as the format chunk declares it
    int32_t byteCount;       // the sound's length: the data chunk's (see ReadWaveFile)
    int32_t storedCount;     // how many of its samples the file holds
};

// The result for a sound whose samples would not fit in the room given.
constexpr int32_t kWaveNoRoom = -2;

// Reads a sound file as the bank does: the WAVE form, its first chunk taken as
// the format (18 bytes read, PCM tag required), then the "data" chunk. Its
// length is the one declared, or, above plat::kSoundBufferMaxBytes, what the
// file holds from the chunk's start to its end. On success fills `info` and
// `samples` with the samples the file holds (storedCount of them, at most
// byteCount: the rest of the sound is silence, which is not stored) and
// returns 0. Returns -1 on any failure, for a file that is not a regular
// file, and for a sound longer than plat::kSoundBufferMaxBytes; returns
// kWaveNoRoom, with `info` filled and nothing read, when the file holds more
// than `room` samples.
int32_t ReadWaveFile(const char* path, WaveInfo* info, std::vector<uint8_t>* samples,
                     uint64_t room = UINT64_MAX);
