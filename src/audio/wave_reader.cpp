#include "audio/wave_reader.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/files.h"
#include "platform/sound_device.h"

// Sound files are the first thing from outside the game that we trust with a
// length, so every offset is 64-bit and checked against the file before use.
//
// The rule for lengths: every chunk header must lie inside the file, and
// inside the RIFF form as far as the file goes (a form may say it runs past
// the end of the file). A data chunk keeps the length it declares, even where
// the file ends first: a sound lasts as long as its header says, and what the
// file lacks is silence, kept as a count and never stored, so that a few
// bytes declaring megabytes cost a few bytes. A declared length that no sound could need
// (above kSoundBufferMaxBytes, as tools that write to a pipe leave it) takes
// the data to the end of the file instead; a sound longer than that is
// refused, so nothing is ever allocated beyond what the file holds, nor beyond
// kSoundBufferMaxBytes.

namespace {

constexpr uint64_t kMaxSamples = uint64_t(plat::kSoundBufferMaxBytes);

struct ChunkHeader {
    char id[4];
    uint64_t dataStart;
    uint64_t length;  // as declared
};

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

struct WaveFile {
    FILE* file = nullptr;
    uint64_t size = 0;

    ~WaveFile() {
        if (file) std::fclose(file);
    }

    bool Open(const char* path) {
        file = plat::OpenRegularFile(path);
        if (!file || std::fseek(file, 0, SEEK_END) != 0) return false;
        long end = std::ftell(file);
        if (end < 0) return false;
        size = uint64_t(end);
        return true;
    }

    // A full read of `count` bytes at `offset`, or false.
    bool ReadAt(uint64_t offset, void* to, size_t count) {
        if (offset + count > size || std::fseek(file, long(offset), SEEK_SET) != 0) return false;
        return std::fread(to, 1, count, file) == count;
    }

    // The header of the chunk at `offset`, which must end by `limit`.
    bool ReadChunk(uint64_t offset, uint64_t limit, ChunkHeader* chunk) {
        uint8_t raw[8];
        if (offset + 8 > limit || !ReadAt(offset, raw, 8)) return false;
        std::memcpy(chunk->id, raw, 4);
        chunk->dataStart = offset + 8;
        chunk->length = Le32(raw + 4);
        return true;
    }
};

bool IdIs(const char* id, const char* want) { return std::memcmp(id, want, 4) == 0; }

// Chunks are padded to an even length; a missing pad byte at the very end of
// the form is harmless, the next header just does not fit.
uint64_t NextChunk(const ChunkHeader& chunk) {
    return chunk.dataStart + chunk.length + (chunk.length & 1);
}

}  // namespace

int32_t ReadWaveFile(const char* path, WaveInfo* info, std::vector<uint8_t>* samples, uint64_t room) {
    WaveFile wave;
    if (!wave.Open(path)) return -1;

    // The first RIFF chunk of form type "WAVE", searched from the start.
    ChunkHeader form{};
    uint64_t at = 0;
    for (;;) {
        if (!wave.ReadChunk(at, wave.size, &form)) return -1;
        char formType[4];
        if (IdIs(form.id, "RIFF") && form.length >= 4 && wave.ReadAt(form.dataStart, formType, 4) &&
            IdIs(formType, "WAVE"))
            break;
        at = NextChunk(form);
    }
    const uint64_t declaredEnd = form.dataStart + form.length;
    const uint64_t formEnd = declaredEnd < wave.size ? declaredEnd : wave.size;

    // The first chunk inside the form is the format, whatever it is called.
    ChunkHeader format{};
    if (!wave.ReadChunk(form.dataStart + 4, formEnd, &format)) return -1;
    uint8_t waveFormat[18];
    if (!wave.ReadAt(format.dataStart, waveFormat, sizeof waveFormat)) return -1;
    if (Le16(waveFormat) != 1) return -1;

    ChunkHeader data{};
    for (at = NextChunk(format);; at = NextChunk(data)) {
        if (!wave.ReadChunk(at, formEnd, &data)) return -1;
        if (IdIs(data.id, "data")) break;
    }
    const uint64_t inFile = wave.size - data.dataStart;
    const uint64_t length = data.length <= kMaxSamples ? data.length : inFile;
    if (length > kMaxSamples) return -1;  // longer than any sound

    const uint64_t present = length < inFile ? length : inFile;
    info->fileSampleRate = int32_t(Le32(waveFormat + 4));
    info->byteCount = int32_t(length);
    info->storedCount = int32_t(present);
    if (present > room) return kWaveNoRoom;
    try {
        samples->assign(size_t(present), 128);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // A read that stops short (the file shrank under us) leaves silence.
    if (present > 0 && std::fseek(wave.file, long(data.dataStart), SEEK_SET) == 0)
        std::fread(samples->data(), 1, size_t(present), wave.file);
    return 0;
}
