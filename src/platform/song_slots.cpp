// The song slots, the same on every machine; what is heard is the machine's
// synthesizer's (song_slots.h).
#include "platform/song_slots.h"

#include <utility>

namespace plat {

struct MidiSong {
    bool inUse = false;
    int32_t repeats = 0;
};

namespace {

MidiSong songs[kMaxMidiSongs];
// The song started last. A song that plays to its end stays here; only StopMidiSong clears it.
MidiSong* current = nullptr;

// The song must point into songs, as the slot is its distance from the first.
int32_t SlotOf(const MidiSong* song) { return int32_t(song - songs); }

}  // namespace

MidiSong* LoadMidiSong(MidiSequence&& sequence) {
    // Returns null both when the synthesizer is not ready and when every slot is taken.
    if (!MidiSynthReady()) return nullptr;
    for (MidiSong& song : songs) {
        if (song.inUse) continue;
        song = MidiSong{};
        song.inUse = true;
        KeepSongSlot(SlotOf(&song), std::move(sequence));
        return &song;
    }
    return nullptr;
}

void UnloadMidiSong(MidiSong* song) {
    if (!song || !song->inUse) return;
    // Stops the song, if it is the current one, before its slot is forgotten.
    StopMidiSong(song);
    ForgetSongSlot(SlotOf(song));
    *song = MidiSong{};
}

void UnloadAllMidiSongs() {
    StopAllMidi();
    for (MidiSong& song : songs) UnloadMidiSong(&song);
}

void SetMidiSongRepeats(MidiSong* song, int32_t repeats) {
    if (song && song->inUse) song->repeats = repeats < 0 ? 0 : repeats;
}

int32_t MidiSongRepeats(const MidiSong* song) { return song && song->inUse ? song->repeats : 0; }

bool PlayMidiSong(MidiSong* song) {
    if (!song || !song->inUse || !MidiSynthReady()) return false;
    // Set before the silence check, so a silent device still reports the song as current.
    current = song;
    if (SongOutputSilent()) return true;
    // Repeats come after the first play: 0 gives 1 play, 2 gives 3. INT32_MAX is passed unchanged,
    // since adding 1 would overflow.
    PlaySongSlot(SlotOf(song), song->repeats < INT32_MAX ? song->repeats + 1 : INT32_MAX);
    return true;
}

void StopMidiSong(MidiSong* song) {
    if (!song || song != current) return;
    StopSongSlot();
    current = nullptr;
}

void StopAllMidi() {
    if (current) StopMidiSong(current);
}

MidiSong* CurrentMidiSong() { return current; }

}  // namespace plat
