#include "audio/midi_reader.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/files.h"

// A song is read whole and checked once, at start-up: the synthesizer then
// only ever sees events that were complete in the file. Where the format
// leaves room for doubt the reader refuses: an event that runs past its
// track, a number longer than four bytes, running status with nothing to
// run on (or after a meta or system-exclusive event, which cancel it), a data
// byte with its top bit set, a meta event of the wrong length.

namespace {

constexpr long kMaxSongBytes = 16L << 20;  // far beyond any song
constexpr uint32_t kMaxTick = INT32_MAX;   // the sequencer counts ticks in 31 bits

struct Bytes {
    const uint8_t* at;
    const uint8_t* end;
    size_t left() const { return size_t(end - at); }
};

uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// A variable-length number: seven bits a byte, at most four bytes.
bool ReadNumber(Bytes& in, uint32_t* value) {
    uint32_t v = 0;
    for (int i = 0; i < 4 && in.at < in.end; ++i) {
        const uint8_t b = *in.at++;
        v = v << 7 | (b & 0x7F);
        if (!(b & 0x80)) {
            *value = v;
            return true;
        }
    }
    return false;
}

// The length a meta event must have, or -1 when any will do.
int RequiredMetaLength(uint8_t type) {
    switch (type) {
        case 0x2F: return 0;  // end of track
        case 0x51: return 3;  // tempo
        case 0x54: return 5;  // SMPTE offset
        case 0x58: return 4;  // time signature
        case 0x59: return 2;  // key signature
        default: return -1;
    }
}

void Add(plat::MidiSequence* song, uint32_t tick, uint8_t status, uint8_t a, uint8_t b, uint8_t c) {
    if (status == plat::kMidiTempo) song->tempoEvents.push_back(uint32_t(song->events.size()));
    song->events.push_back(plat::MidiEvent{tick, status, {a, b, c}});
}

// Each check that fails says what it found; `why` then holds it.
bool Refuse(const char** why, const char* reason) {
    *why = reason;
    return false;
}

constexpr const char* kPastTrack = "an event runs past the end of its track";

bool ReadSysex(Bytes& in, uint32_t tick, plat::MidiSequence* song, const char** why) {
    uint32_t length = 0;
    if (!ReadNumber(in, &length) || length > in.left()) return Refuse(why, kPastTrack);
    const uint8_t* data = in.at;
    in.at += length;
    // The closing F7 is not part of the message; a message without one is
    // sent as it stands, as the first packet of a divided message would be.
    if (length > 0 && data[length - 1] == 0xF7) --length;
    if (length == 0) return true;
    // Message i spans sysexStarts[i] to sysexStarts[i + 1].
    if (song->sysexStarts.empty()) song->sysexStarts.push_back(0);
    const uint32_t index = uint32_t(song->sysexStarts.size() - 1);
    song->sysexBytes.insert(song->sysexBytes.end(), data, data + length);
    song->sysexStarts.push_back(uint32_t(song->sysexBytes.size()));
    Add(song, tick, plat::kMidiSysex, uint8_t(index >> 16), uint8_t(index >> 8), uint8_t(index));
    return true;
}

// One track's events, from its first byte to its end-of-track event or its
// last byte; whatever follows an end-of-track event in the chunk is ignored.
bool ReadTrack(Bytes in, plat::MidiSequence* song, const char** why) {
    uint32_t tick = 0;
    uint8_t running = 0;
    while (in.at < in.end) {
        uint32_t delta = 0;
        if (!ReadNumber(in, &delta)) return Refuse(why, "a delta time is not a number of at most four bytes");
        if (in.at == in.end) return Refuse(why, kPastTrack);
        if (uint64_t(tick) + delta > kMaxTick) return Refuse(why, "an event falls beyond tick 2^31");
        tick += delta;
        uint8_t status = *in.at;
        if (status & 0x80) ++in.at;
        else if (running) status = running;
        else return Refuse(why, "running status with nothing to run on");

        if (status < 0xF0) {
            running = status;
            const size_t count = (status & 0xE0) == 0xC0 ? 1 : 2;  // program, channel pressure
            if (in.left() < count) return Refuse(why, kPastTrack);
            uint8_t data[2] = {0, 0};
            for (size_t i = 0; i < count; ++i) {
                data[i] = *in.at++;
                if (data[i] & 0x80) return Refuse(why, "a data byte has its top bit set");
            }
            Add(song, tick, status, data[0], data[1], 0);
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            if (status == 0xF0) {
                if (!ReadSysex(in, tick, song, why)) return false;
            } else {
                // An escape: bytes for a device, nothing the synthesizer plays.
                uint32_t length = 0;
                if (!ReadNumber(in, &length) || length > in.left()) return Refuse(why, kPastTrack);
                in.at += length;
            }
        } else if (status == 0xFF) {
            running = 0;
            if (in.at == in.end) return Refuse(why, kPastTrack);
            const uint8_t type = *in.at++;
            uint32_t length = 0;
            if (type & 0x80) return Refuse(why, "a meta event's type has its top bit set");
            if (!ReadNumber(in, &length) || length > in.left()) return Refuse(why, kPastTrack);
            const uint8_t* data = in.at;
            in.at += length;
            const int required = RequiredMetaLength(type);
            if (required >= 0 && length != uint32_t(required)) return Refuse(why, "a meta event has the wrong length");
            if (type == 0x2F) {
                Add(song, tick, plat::kMidiTrackEnd, 0, 0, 0);
                return true;
            }
            if (type == 0x51) {
                if (data[0] == 0 && data[1] == 0 && data[2] == 0) return Refuse(why, "a tempo of no time a beat");
                Add(song, tick, plat::kMidiTempo, data[0], data[1], data[2]);
            }
        } else {
            // System common and real-time messages have no place in a file.
            return Refuse(why, "a system message in a track");
        }
    }
    return true;
}

bool ParseSong(const uint8_t* bytes, size_t size, plat::MidiSequence* song, const char** why) {
    if (size < 14 || std::memcmp(bytes, "MThd", 4) != 0) return Refuse(why, "it is not a Standard MIDI File");
    const uint32_t headerLength = Be32(bytes + 4);
    if (headerLength < 6 || headerLength > size - 8) return Refuse(why, "its header is damaged");
    const uint16_t format = Be16(bytes + 8), tracks = Be16(bytes + 10), division = Be16(bytes + 12);
    if (format > 2) return Refuse(why, "its format is not 0, 1 or 2");
    if (tracks == 0) return Refuse(why, "it has no tracks");
    if (tracks > plat::kMaxMidiTracks) return Refuse(why, "it has more than 1024 tracks");
    // A division of 0 never advances; time code counts in whole frame rates.
    if (division == 0 || (plat::MidiTimedInFrames(division) && plat::MidiTicksPerSecond(division) <= 0))
        return Refuse(why, "its division is neither ticks a beat nor 24, 25, 29.97 or 30 frames a second");
    song->division = division;
    size_t at = 8 + size_t(headerLength);
    for (uint16_t t = 0; t < tracks;) {
        if (size - at < 8) return Refuse(why, "it holds fewer tracks than its header says");
        const uint8_t* chunk = bytes + at;
        const uint32_t length = Be32(chunk + 4);
        if (length > size - at - 8) return Refuse(why, "a track runs past the end of the file");
        for (int i = 0; i < 4; ++i)
            if (chunk[i] & 0x80) return Refuse(why, "a chunk's name is not text");  // not a chunk at all
        at += 8 + size_t(length);
        if (std::memcmp(chunk, "MTrk", 4) != 0) continue;  // chunks of other kinds are skipped
        if (!ReadTrack(Bytes{chunk + 8, chunk + 8 + length}, song, why)) return false;
        song->trackEnds.push_back(uint32_t(song->events.size()));
        ++t;
    }
    return true;
}

}  // namespace

int32_t ReadMidiFile(const char* path, plat::MidiSequence* song, const char** why) {
    const char* unused = nullptr;
    if (!why) why = &unused;
    *why = nullptr;
    std::FILE* file = plat::OpenRegularFile(path);
    if (!file) return -1;
    std::vector<uint8_t> bytes;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    bool read = false;
    *why = size == 0 ? "it is empty" : size > kMaxSongBytes ? "it is larger than 16 MiB" : "it cannot be read";
    if (size > 0 && size <= kMaxSongBytes && std::fseek(file, 0, SEEK_SET) == 0) {
        try {
            bytes.resize(size_t(size));
            read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
        } catch (const std::bad_alloc&) {
            read = false;
        }
    }
    std::fclose(file);
    if (!read) return -1;
    plat::MidiSequence parsed;
    try {
        if (!ParseSong(bytes.data(), bytes.size(), &parsed, why)) return -1;
        parsed.events.shrink_to_fit();
        parsed.tempoEvents.shrink_to_fit();
        parsed.sysexBytes.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        *why = "there is not the memory to hold it";
        return -1;
    }
    *why = nullptr;
    *song = std::move(parsed);
    return 0;
}
