// The music player: up to 64 Standard MIDI songs, one playing at a time.
#pragma once
#include <cstdint>

#include "platform/midi_synth.h"

using MusicId = int32_t;  // slot 0 to 63; -1 acts as an empty slot

constexpr int32_t kSongSlots = 64;

enum SongState : int32_t { SongEmpty = 0, SongLoaded = 1, SongPlaying = 2, SongStopped = 3 };

struct SongSlot {
    plat::MidiSong* segment;  // null while the slot is empty
    uint32_t segmentState;    // how many times the song has been started
    int32_t slotIndex;
    int32_t state;            // a SongState
};

extern SongSlot songTable[kSongSlots];
extern MusicId currentSong;

int32_t InitMusic();
MusicId LoadSong(const char* fileName);
int32_t PlaySong(MusicId id);
int32_t SetSongRepeats(MusicId id, int32_t repeats);
int32_t StopSong(MusicId id);
int32_t UnloadAllSongs();
int32_t ShutdownMusic();
