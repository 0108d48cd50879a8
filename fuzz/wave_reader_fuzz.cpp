// The sound files' RIFF WAVE reader on any bytes at all.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/wave_reader.h"
#include "fuzz_file.h"
#include "platform/sound_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WriteFuzzInput("sound.dat", data, size);
    WaveInfo info{};
    std::vector<uint8_t> samples;
    if (ReadWaveFile(path.c_str(), &info, &samples) == 0) {
        // What it gives must agree with itself, hold no more than the file
        // does and never exceed what the bank takes, whatever length the
        // file claims.
        if (info.storedCount < 0 || info.storedCount > info.byteCount || samples.size() != size_t(info.storedCount) ||
            samples.size() > size || info.byteCount > plat::kSoundBufferMaxBytes)
            std::abort();
    }
    return 0;
}
