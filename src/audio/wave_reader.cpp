#include "audio/wave_reader.h"

#include <cstdio>
#include <cstring>
#include <new>

// Sound files are the first thing from outside the game that we trust with a
// length, so every offset is 64-bit and checked against the file before use.
//
// The rule for lengths: every chunk must lie wholly inside the chunk that holds
// it (the RIFF form inside the file, the other chunks inside the form).
// A declared length that runs past its form or past the end of the file is a
// broken file and gives -1, even for "data": a truncated download is refused
// rather than played half silent, and nothing is ever allocated beyond what
// the file holds. Silence (128) fills the samples only if the read itself
// comes back short of a length the file said it held (a file shrinking under
// us, a read error).

namespace {

struct ChunkHeader {
    char id[4];
    uint64_t dataStart;
    uint64_t length;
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
        file = std::fopen(path, "rb");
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

    // The chunk whose header starts at `offset`, which must fit before `limit`
    // together with its declared data.
    bool ReadChunk(uint64_t offset, uint64_t limit, ChunkHeader* chunk) {
        uint8_t raw[8];
        if (offset + 8 > limit || !ReadAt(offset, raw, 8)) return false;
        std::memcpy(chunk->id, raw, 4);
        chunk->dataStart = offset + 8;
        chunk->length = Le32(raw + 4);
        return chunk->dataStart + chunk->length <= limit;
    }
};

bool IdIs(const char* id, const char* want) { return std::memcmp(id, want, 4) == 0; }

// Chunks are padded to an even length; a missing pad byte at the very end of
// the form is harmless, the next header just does not fit.
uint64_t NextChunk(const ChunkHeader& chunk) {
    return chunk.dataStart + chunk.length + (chunk.length & 1);
}

}  // namespace

int32_t ReadWaveFile(const char* path, WaveInfo* info, std::vector<uint8_t>* samples) {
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
    uint64_t formEnd = form.dataStart + form.length;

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
    if (data.length > INT32_MAX) return -1;

    try {
        samples->assign(size_t(data.length), 128);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (data.length > 0 && std::fseek(wave.file, long(data.dataStart), SEEK_SET) == 0)
        std::fread(samples->data(), 1, size_t(data.length), wave.file);

    info->fileSampleRate = int32_t(Le32(waveFormat + 4));
    info->byteCount = int32_t(data.length);
    return 0;
}
