// The song files' Standard MIDI File reader on any bytes at all.
#include <cstdint>
#include <cstdlib>

#include "audio/midi_reader.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WriteFuzzInput("song.dat", data, size);
    plat::MidiSequence song;
    if (ReadMidiFile(path.c_str(), &song) != 0) return 0;
    // What the sequencer is handed must hold together: tracks that account
    // for every event in order, seven-bit data, sysex messages that exist.
    if (song.division == 0 || song.trackEnds.empty() || song.trackEnds.size() > size_t(plat::kMaxMidiTracks) ||
        song.trackEnds.back() != song.events.size() || song.events.size() > size)
        std::abort();
    uint32_t from = 0;
    for (uint32_t end : song.trackEnds) {
        if (end < from) std::abort();
        for (uint32_t i = from; i < end; ++i) {
            const plat::MidiEvent& e = song.events[i];
            if (e.tick > uint32_t(INT32_MAX) || (i > from && e.tick < song.events[i - 1].tick)) std::abort();
            if (e.status >= 0x80 && ((e.data[0] | e.data[1]) & 0x80)) std::abort();
            if (e.status == plat::kMidiSysex) {
                const size_t index = size_t(e.data[0] << 16 | e.data[1] << 8 | e.data[2]);
                if (index + 1 >= song.sysexStarts.size() ||
                    song.sysexStarts[index] >= song.sysexStarts[index + 1] ||
                    song.sysexStarts[index + 1] > song.sysexBytes.size())
                    std::abort();
            }
        }
        from = end;
    }
    // The sequencer finds the tempo changes it drops through their index.
    size_t tempos = 0;
    for (const plat::MidiEvent& e : song.events) tempos += e.status == plat::kMidiTempo;
    if (song.tempoEvents.size() != tempos) std::abort();
    for (size_t i = 0; i < song.tempoEvents.size(); ++i) {
        const uint32_t at = song.tempoEvents[i];
        if (at >= song.events.size() || song.events[at].status != plat::kMidiTempo ||
            (i > 0 && at <= song.tempoEvents[i - 1]))
            std::abort();
    }
    return 0;
}
