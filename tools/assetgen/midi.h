// Standard MIDI files (format 1) built from notes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MidiEvent {
    uint32_t tick;
    int order;  // at the same tick: note-offs (0) before controls (1) before note-ons (2)
    std::vector<uint8_t> bytes;
};

struct MidiTrack {
    std::string name;
    std::vector<MidiEvent> events;
    void Program(uint32_t tick, int ch, int program);
    void Control(uint32_t tick, int ch, int control, int value);
    void Note(uint32_t tick, uint32_t len, int ch, int key, int vel);
};

struct MidiSong {
    int ppq = 480;
    double bpm = 120;
    int beatsPerBar = 4;
    uint32_t lengthTicks = 0;  // every track ends here, so a loop has no gap
    std::vector<MidiTrack> tracks;
};

bool WriteMidi(const std::string& path, const MidiSong& song);
