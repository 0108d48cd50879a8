// The song slots, kept once for every machine (song_slots.cpp): which songs
// are loaded, how many times each repeats, which one was started last. Each
// machine's synthesizer supplies the calls below to hold and play them.
// Never included outside src/platform.
#pragma once
#include <cstdint>

#include "platform/midi_synth.h"

namespace plat {

// Supplied by each machine.
void KeepSongSlot(int32_t slot, MidiSequence&& sequence);  // a song loaded into the slot
void ForgetSongSlot(int32_t slot);
bool SongOutputSilent();  // a silent device plays nothing
// Starts the slot's song from its beginning, replacing whatever was playing;
// it plays `plays` times (at least once).
void PlaySongSlot(int32_t slot, int32_t plays);
void StopSongSlot();

// Kept by the slots, for the machines: every song stopped and unloaded, as
// the synthesizer stops.
void UnloadAllMidiSongs();

}  // namespace plat
