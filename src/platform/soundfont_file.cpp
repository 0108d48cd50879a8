#include "platform/soundfont_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace plat {

namespace {

constexpr const char* kUnreadable = "the synthesizer cannot read it";

struct Chunk {
    char id[4];
    uint32_t size;
};

bool Is(const char* id, const char* name) { return std::memcmp(id, name, 4) == 0; }

uint32_t Le32(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

bool ReadChunk(std::FILE* file, Chunk* chunk) {
    unsigned char head[8];
    if (std::fread(head, 1, sizeof head, file) != sizeof head) return false;
    std::memcpy(chunk->id, head, 4);
    chunk->size = Le32(head + 4);
    return true;
}

bool Skip(std::FILE* file, uint32_t bytes) { return std::fseek(file, long(bytes), SEEK_CUR) == 0; }

// A LIST chunk of the given type; `size` is what it holds past the type.
bool ReadList(std::FILE* file, const char* type, int64_t* size) {
    Chunk list;
    char id[4];
    if (!ReadChunk(file, &list) || !Is(list.id, "LIST") || std::fread(id, 1, 4, file) != 4 || !Is(id, type))
        return false;
    *size = int64_t(list.size) - 4;
    return true;
}

// The INFO list's chunks, as the synthesizer takes them: a version 2 or 3
// file, texts of an even length of at most 256 bytes (a comment 65536).
bool InfoReadable(std::FILE* file, int64_t size) {
    static const char* const kTexts[] = {"isng", "INAM", "irom", "ICRD", "IENG", "IPRD", "ICOP", "ICMT", "ISFT"};
    while (size > 0) {
        Chunk chunk;
        if (!ReadChunk(file, &chunk)) return false;
        size -= 8;
        if (Is(chunk.id, "ifil") || Is(chunk.id, "iver")) {
            unsigned char version[4];
            if (chunk.size != 4 || std::fread(version, 1, 4, file) != 4) return false;
            const int major = version[0] | version[1] << 8;
            if (Is(chunk.id, "ifil") && (major < 2 || major > 3)) return false;
        } else {
            bool text = false;
            for (const char* name : kTexts) text = text || Is(chunk.id, name);
            const uint32_t most = Is(chunk.id, "ICMT") ? 65536 : 256;
            if (!text || chunk.size > most || chunk.size % 2 != 0 || !Skip(file, chunk.size)) return false;
        }
        size -= chunk.size;
    }
    return size == 0;
}

// The sample list: empty, or a sample chunk that fits in it.
bool SamplesReadable(std::FILE* file, int64_t size) {
    if (size == 0) return true;
    Chunk chunk;
    if (size < 8 || !ReadChunk(file, &chunk) || !Is(chunk.id, "smpl") || chunk.size > size - 8) return false;
    return Skip(file, uint32_t(size - 8));
}

// The nine tables of presets, instruments and samples, in order, each a
// whole number of its records, together within the list; at least one
// preset header (the last record ends the table).
bool TablesReadable(std::FILE* file, int64_t size) {
    static const struct {
        const char* id;
        uint32_t record;
    } kTables[] = {{"phdr", 38}, {"pbag", 4}, {"pmod", 10}, {"pgen", 4}, {"inst", 22},
                   {"ibag", 4},  {"imod", 10}, {"igen", 4}, {"shdr", 46}};
    for (const auto& table : kTables) {
        Chunk chunk;
        if (!ReadChunk(file, &chunk) || !Is(chunk.id, table.id) || chunk.size % table.record != 0) return false;
        if (Is(chunk.id, "phdr") && chunk.size == 0) return false;
        size -= 8 + int64_t(chunk.size);
        if (size < 0 || !Skip(file, chunk.size)) return false;
    }
    return true;
}

bool ChunksReadable(std::FILE* file) {
    int64_t size = 0;
    return ReadList(file, "INFO", &size) && InfoReadable(file, size) && ReadList(file, "sdta", &size) &&
           SamplesReadable(file, size) && ReadList(file, "pdta", &size) && TablesReadable(file, size);
}

}  // namespace

const char* SoundfontProblem(const char* path) {
    errno = 0;
    std::FILE* file = OpenRegularFile(path);
    if (!file) return errno ? std::strerror(errno) : "it is not a regular file";
    unsigned char head[12];
    const bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
    const long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    const char* problem = nullptr;
    // A RIFF form of SoundFont 2 ("sfbk") or downloadable sounds ("DLS ").
    const char* form = reinterpret_cast<const char*>(head + 8);
    if (!read || !Is(reinterpret_cast<const char*>(head), "RIFF") || (!Is(form, "sfbk") && !Is(form, "DLS ")))
        problem = "it is not a soundfont";
    else if (size < 0 || 8 + uint64_t(Le32(head + 4)) > uint64_t(size))
        problem = "it is cut short";
    else if (Is(form, "sfbk") && (8 + uint64_t(Le32(head + 4)) != uint64_t(size) ||
                                  std::fseek(file, 12, SEEK_SET) != 0 || !ChunksReadable(file)))
        problem = kUnreadable;
    std::fclose(file);
    return problem;
}

}  // namespace plat
