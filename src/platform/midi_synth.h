// The MIDI synthesizer: Standard MIDI songs played with General MIDI
// instruments from one soundfont, one song at a time, rendered into the sound
// device's output. A song comes in already read and checked (a MidiSequence),
// so starting, stopping or changing songs never reads or parses anything; the
// audio thread sequences the events in sample time. On a silent device the
// synthesizer and soundfont load but nothing is rendered.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/sound_device.h"

namespace plat {

struct MidiSong;

constexpr int32_t kMaxMidiSongs = 64;
// The sequencer looks at every track in every block: a thousand tracks cost
// it next to nothing, but tens of thousands of busy ones take longer than the
// block lasts.
constexpr int32_t kMaxMidiTracks = 1024;

// What a MidiEvent is, beside a channel message (status 0x80 to 0xEF).
constexpr uint8_t kMidiTrackEnd = 0x00;  // the end-of-track meta event
constexpr uint8_t kMidiTempo = 0x01;     // data: microseconds a beat, big-endian
constexpr uint8_t kMidiSysex = 0x02;     // data: the message's index, big-endian

// One event of a song, at its tick counted from the start of its track.
struct MidiEvent {
    uint32_t tick;
    uint8_t status;   // a channel message's status byte, or one of the kinds above
    uint8_t data[3];  // a channel message's one or two data bytes
};

// A song as read from its file: every track's events in file order, track
// after track, and the system-exclusive messages' bytes (without F0 and F7).
struct MidiSequence {
    // Ticks a beat, or with its top bit set time code: the frames a second
    // negated in the high byte (-24, -25, -29 for 29.97, -30), ticks a frame
    // in the low byte, and no tempo.
    uint16_t division = 0;
    std::vector<MidiEvent> events;
    std::vector<uint32_t> trackEnds;    // one past each track's last event
    std::vector<uint32_t> tempoEvents;  // where the tempo events are, in order
    std::vector<uint8_t> sysexBytes;
    std::vector<uint32_t> sysexStarts;  // where each message starts, then the end
};

inline bool MidiTimedInFrames(uint16_t division) { return (division & 0x8000) != 0; }

// A time-code division's ticks a second; 0 for a frame rate that is none of
// the four, or for ticks a beat.
inline double MidiTicksPerSecond(uint16_t division) {
    if (!MidiTimedInFrames(division)) return 0;
    const int frames = 256 - (division >> 8);
    const double rate = frames == 29 ? 30000.0 / 1001.0 : frames == 24 || frames == 25 || frames == 30 ? frames : 0;
    return rate * (division & 0xFF);
}

// What separates the soundfonts SDL_SOUNDFONTS lists: ';', as SDL's own
// libraries read it, and here also ':', as in PATH.
constexpr const char* kSoundfontSeparators = ";:";

// One synthesizer for every song, rendering at `sampleRate` (0: 22050).
// False when it cannot be made.
bool StartMidiSynth(int32_t sampleRate);
// Chooses the first soundfont of SDL_SOUNDFONTS (a list split by
// kSoundfontSeparators) that passes its check (platform/soundfont_file.h),
// otherwise the packaged General MIDI one; only regular files are opened.
// Each one tried that does not pass is named on standard error, with why.
// False when none does. The synthesizer reads it once connected.
bool LoadMidiSoundfont();
bool MidiSynthStarted();
bool MidiSoundfontChosen();
// Renders into `device` from now on (holds a reference to it), and reads the
// chosen soundfont on a loader thread; songs load and start at once, and are
// heard from their start once it is in. Should the synthesizer not read it
// after all, the next that passes is tried, and without one the songs are
// silent (each named as above). A silent device reads no soundfont.
bool ConnectMidiOutput(SoundDevice* device);
bool MidiSynthReady();
// Until the loader thread is done; true when a soundfont is in.
bool WaitForMidiSoundfont();
void StopMidiSynth();

// Takes the song into a free slot; null when none is free or the synthesizer
// is not ready.
MidiSong* LoadMidiSong(MidiSequence&& sequence);
void UnloadMidiSong(MidiSong* song);
// How many times a song plays again after its first time, from its next start.
void SetMidiSongRepeats(MidiSong* song, int32_t repeats);
int32_t MidiSongRepeats(const MidiSong* song);
// Starts the song from its beginning, replacing whatever was playing.
bool PlayMidiSong(MidiSong* song);
// Stops the song at once if it is the one playing.
void StopMidiSong(MidiSong* song);
void StopAllMidi();
// The song started last and not stopped since (it may have ended by itself).
MidiSong* CurrentMidiSong();
// The loudest sample of the last block rendered (0 in silence or on a silent device).
int32_t MidiOutputPeak();

}  // namespace plat
