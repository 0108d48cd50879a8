// The Standard MIDI File reader of the music player.
#pragma once
#include <cstdint>

#include "platform/midi_synth.h"

// Reads and checks a whole song file: the header (format 0, 1 or 2, 1 to 128
// tracks, ticks a beat), then each track's events, every one of which must lie
// inside its track. On success fills `song` and returns 0; returns -1 for a
// file that is missing, not a regular file, larger than 16 MiB, or anything
// but a well-formed song, so that no damaged song ever reaches the synthesizer.
int32_t ReadMidiFile(const char* path, plat::MidiSequence* song);
