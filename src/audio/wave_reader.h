// The RIFF WAVE reader of the sound bank.
#pragma once
#include <cstdint>
#include <vector>

struct WaveInfo {
    int32_t fileSampleRate;  // as the format chunk declares it
    int32_t byteCount;       // the data chunk's length (see ReadWaveFile)
};

// Reads a sound file as the bank does: the WAVE form, its first chunk taken as
// the format (18 bytes read, PCM tag required), then the "data" chunk. Its
// length is the one declared, or, above plat::kSoundBufferMaxBytes, what the
// file holds from the chunk's start to its end. On success fills `info` and
// `samples` (byteCount bytes; any part the file does not hold is silence, 128)
// and returns 0; returns -1 on any failure, for a file that is not a regular
// file, and for a sound longer than plat::kSoundBufferMaxBytes.
int32_t ReadWaveFile(const char* path, WaveInfo* info, std::vector<uint8_t>* samples);
