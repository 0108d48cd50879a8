// The MIDI synthesizer: Standard MIDI songs played with General MIDI
// instruments from one soundfont, one song at a time, rendered into the sound
// device's output. Songs are read whole when loaded, so starting one later
// touches no file. In headless runs the synthesizer and soundfont load but
// nothing is rendered.
#pragma once
#include <cstdint>

#include "platform/sound_device.h"

namespace plat {

struct MidiSong;

constexpr int32_t kMaxMidiSongs = 64;

// One synthesizer for every song, rendering at `sampleRate` (0: 22050).
// False when it cannot be made.
bool StartMidiSynth(int32_t sampleRate);
// The soundfont named by SDL_SOUNDFONTS (a list split by ';'), otherwise the
// packaged General MIDI one. False when none loads.
bool LoadMidiSoundfont();
// Renders into `device` from now on (holds a reference to it).
bool ConnectMidiOutput(SoundDevice* device);
bool MidiSynthReady();
void StopMidiSynth();

// Null when the file cannot be read or is no Standard MIDI File.
MidiSong* LoadMidiSong(const char* path);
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
// The loudest sample of the last block rendered (0 in silence or headless).
int32_t MidiOutputPeak();

}  // namespace plat
