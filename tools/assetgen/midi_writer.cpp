/*
 * Collects timed channel messages per track and serialises them as a Standard MIDI File. The track
 * methods append events with absolute ticks in any order of time; WriteMidi sorts a copy of them,
 * turns ticks into the delta times the format wants, and builds the whole file in memory before
 * opening the output. The small helpers write the format's big-endian and variable-length numbers
 * and its chunk framing.
 */
#include <algorithm>
#include <cstdio>

#include "midi.h"

void MidiTrack::Program(uint32_t tick, int ch, int program) {
    events.push_back({tick, 1, {(uint8_t)(0xC0 | ch), (uint8_t)program}});
}

void MidiTrack::Control(uint32_t tick, int ch, int control, int value) {
    events.push_back({tick, 1, {(uint8_t)(0xB0 | ch), (uint8_t)control, (uint8_t)value}});
}

// The note-off sorts first at its tick, so a key struck again at the moment it ends is released
// before it restarts.
void MidiTrack::Note(uint32_t tick, uint32_t len, int ch, int key, int vel) {
    events.push_back({tick, 2, {(uint8_t)(0x90 | ch), (uint8_t)key, (uint8_t)vel}});
    events.push_back({tick + len, 0, {(uint8_t)(0x80 | ch), (uint8_t)key, 0}});
}

namespace {
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back((uint8_t)(v >> (8 * i)));
}
// Seven bits per byte, highest group first, with the top bit set on all but the last. Groups come
// out lowest first, hence the reversal: 200 becomes 0x81 0x48.
void PutVar(std::vector<uint8_t>& b, uint32_t v) {
    uint8_t tmp[5];
    int n = 0;
    tmp[n++] = v & 0x7F;
    while (v >>= 7) tmp[n++] = (uint8_t)(0x80 | (v & 0x7F));
    while (n) b.push_back(tmp[--n]);
}
void Chunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data) {
    out.insert(out.end(), id, id + 4);
    Put32(out, (uint32_t)data.size());
    out.insert(out.end(), data.begin(), data.end());
}
void Meta(std::vector<uint8_t>& b, uint8_t type, const std::vector<uint8_t>& data) {
    b.push_back(0xFF);
    b.push_back(type);
    PutVar(b, (uint32_t)data.size());
    b.insert(b.end(), data.begin(), data.end());
}
}  // namespace

bool WriteMidi(const std::string& path, const MidiSong& song) {
    std::vector<uint8_t> file, head;
    head.push_back(0);
    head.push_back(1);  // format 1
    head.push_back(0);
    head.push_back((uint8_t)(song.tracks.size() + 1));
    head.push_back((uint8_t)(song.ppq >> 8));
    head.push_back((uint8_t)song.ppq);
    Chunk(file, "MThd", head);
    // The conductor track: tempo and metre.
    {
        std::vector<uint8_t> t;
        // Microseconds per quarter note, rounded: 120 bpm gives 500000. The event below holds only
        // 24 bits of it.
        uint32_t us = (uint32_t)(60000000.0 / song.bpm + 0.5);
        PutVar(t, 0);
        Meta(t, 0x51, {(uint8_t)(us >> 16), (uint8_t)(us >> 8), (uint8_t)us});
        PutVar(t, 0);
        Meta(t, 0x58, {(uint8_t)song.beatsPerBar, 2, 24, 8});
        PutVar(t, song.lengthTicks);
        Meta(t, 0x2F, {});
        Chunk(file, "MTrk", t);
    }
    for (const MidiTrack& track : song.tracks) {
        std::vector<MidiEvent> ev = track.events;
        // Stability keeps controls and program changes at one tick in the order they were added.
        std::stable_sort(ev.begin(), ev.end(), [](const MidiEvent& a, const MidiEvent& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<uint8_t> t;
        PutVar(t, 0);
        Meta(t, 0x03, std::vector<uint8_t>(track.name.begin(), track.name.end()));
        uint32_t now = 0;
        for (const MidiEvent& e : ev) {
            // Events past the song's end are pulled back to it, so the deltas, including the
            // closing one, cannot go negative.
            uint32_t at = std::min(e.tick, song.lengthTicks);
            PutVar(t, at - now);
            now = at;
            t.insert(t.end(), e.bytes.begin(), e.bytes.end());
        }
        PutVar(t, song.lengthTicks - now);
        Meta(t, 0x2F, {});
        Chunk(file, "MTrk", t);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // Closing comes first in the test so that the file is closed even after a short write; a
    // failed final flush also counts as failure.
    return std::fclose(f) == 0 && ok;
}
