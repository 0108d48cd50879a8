/*
 * Plays songs through the session's MIDI calls from a fixed table of slots. LoadSong fills the
 * first empty slot and returns its index, the id that the other calls take; currentSong holds the
 * id last started, or -1 after a stop. InitMusic must follow InitSoundBank, which opens the
 * soundDevice that the synthesizer is connected to.
 */
#include "audio/music_player.h"

#include <cstdio>
#include <utility>

#include "audio/midi_reader.h"
#include "audio/sound_bank.h"
#include "session/device_calls.h"
#include "session/devices.h"

SongSlot songTable[kSongSlots];
MusicId currentSong = -1;

namespace {

bool synthStarted = false;

// Null for -1, for any other id out of range and for an empty slot, so PlaySong, SetSongRepeats
// and StopSong return 0 after a failed load.
SongSlot* LoadedSlot(MusicId id) {
    if (id < 0 || id >= kSongSlots) return nullptr;
    SongSlot& slot = songTable[id];
    if (!slot.segment || slot.state == SongEmpty) return nullptr;
    return &slot;
}

}  // namespace

int32_t InitMusic() {
    // The synthesizer renders at the rate of the sound bank's device.
    if (!session::StartMidiSynth(session::SoundDeviceRate(soundDevice))) return 0;
    // Set before the later steps, so that ShutdownMusic stops the synthesizer even when the
    // soundfont or the output fails.
    synthStarted = true;
    if (!session::LoadMidiSoundfont()) return 0;
    if (!session::ConnectMidiOutput(soundDevice)) return 0;
    for (int32_t i = 0; i < kSongSlots; ++i) songTable[i] = SongSlot{nullptr, 0, i, SongEmpty};
    currentSong = -1;
    return 1;
}

MusicId LoadSong(const char* fileName) {
    MusicId id = -1;
    for (int32_t i = 0; i < kSongSlots && id < 0; ++i)
        if (songTable[i].state == SongEmpty) id = i;
    if (id < 0 || !session::MidiSynthReady()) return -1;
    // Read and checked whole now: no song switch ever waits on a file, and a
    // song the synthesizer could not play is refused here, headless or not.
    plat::MidiSequence sequence;
    const char* why = nullptr;
    if (ReadMidiFile(fileName, &sequence, &why) != 0) {
        // A missing song just goes missing; one that is there is worth a word.
        if (why) std::fprintf(stderr, "lopstrike: the song %s is refused: %s\n", fileName, why);
        return -1;
    }
    plat::MidiSong* song = session::LoadMidiSong(std::move(sequence));
    if (!song) return -1;
    // The slot is filled only now: a failure above leaves it empty for the next load.
    songTable[id].segment = song;
    songTable[id].segmentState = 0;
    songTable[id].state = SongLoaded;
    return id;
}

int32_t PlaySong(MusicId id) {
    SongSlot* slot = LoadedSlot(id);
    if (!slot) return 0;
    // Must come before the new state is set: replaying the current song passes through SongStopped
    // here and then ends as SongPlaying.
    if (currentSong != -1) StopSong(currentSong);
    session::PlayMidiSong(slot->segment);
    ++slot->segmentState;
    currentSong = id;
    slot->state = SongPlaying;
    return 1;
}

int32_t SetSongRepeats(MusicId id, int32_t repeats) {
    SongSlot* slot = LoadedSlot(id);
    if (!slot) return 0;
    session::SetMidiSongRepeats(slot->segment, repeats);
    return 1;
}

int32_t StopSong(MusicId id) {
    SongSlot* slot = LoadedSlot(id);
    if (!slot) return 0;
    session::StopMidiSong(slot->segment);
    slot->state = SongStopped;
    currentSong = -1;
    return 1;
}

int32_t UnloadAllSongs() {
    for (SongSlot& slot : songTable) {
        if (!slot.segment) continue;
        session::UnloadMidiSong(slot.segment);
        slot.segment = nullptr;
        slot.segmentState = 0;
        slot.state = SongEmpty;
    }
    return 1;
}

int32_t ShutdownMusic() {
    // Playback ends before the songs are unloaded, and the synthesizer itself goes last.
    if (synthStarted) session::StopAllMidi();
    UnloadAllSongs();
    if (synthStarted) session::StopMidiSynth();
    synthStarted = false;
    return 1;
}
