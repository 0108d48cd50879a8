// The Standard MIDI File reader of the music player.
#pragma once
#include <cstdint>

#include "platform/midi_synth.h"

// Reads and checks a whole song file: the header (format 0, 1 or 2, 1 to
// 1024 tracks, ticks a beat or SMPTE frames of 24, 25, 29.97 or 30 a
// second), then each track's events, every one of which must lie inside its
// track. On success fills `song` and returns 0; returns -1 for a file that is
// missing, not a regular file, larger than 16 MiB, or anything but a
// well-formed song, so that no damaged song ever reaches the synthesizer.
// For a file that is there and refused, `why` (when given) says why.
int32_t ReadMidiFile(const char* path, plat::MidiSequence* song, const char** why = nullptr);
