#include "platform/midi_synth.h"

#include <fluidsynth.h>
#if defined(__unix__)
#include <dlfcn.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/recorder.h"

namespace plat {

struct MidiSong {
    bool inUse = false;
    std::vector<uint8_t> bytes;
    int32_t repeats = 0;
};

namespace {

constexpr const char* kPackagedSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr long kMaxSongBytes = 16 << 20;  // far beyond any song; refuses odd large files
// FluidSynth's own default (0.2) leaves the songs far under the sound effects;
// this puts the title song level with sustained machine-gun fire.
constexpr double kSynthGain = 0.32;

fluid_settings_t* settings = nullptr;
fluid_synth_t* synth = nullptr;
bool soundfontLoaded = false;
int32_t sampleRate = 22050;
SoundDevice* output = nullptr;
MidiSong songs[kMaxMidiSongs];
MidiSong* current = nullptr;

// The audio thread renders while the game thread starts and stops songs.
std::mutex playerLock;
fluid_player_t* player = nullptr;  // the current song's sequencer; real output only

std::atomic<int32_t> outputPeak{0};

void Silence(int, const char*, void*) {}

void Render(int16_t* stereo, int32_t frames, void*) {
    std::lock_guard<std::mutex> hold(playerLock);
    fluid_synth_write_s16(synth, frames, stereo, 0, 2, stereo, 1, 2);
    int32_t peak = 0;
    for (int32_t i = 0; i < 2 * frames; ++i) {
        int32_t level = stereo[i] < 0 ? -int32_t(stereo[i]) : stereo[i];
        if (level > peak) peak = level;
    }
    outputPeak = peak;
}

// FluidSynth reads a soundfont's samples in an OpenMP team; on a small
// soundfont the team costs more than it saves and its threads spin on after
// the load. One thread loads TimGM6mb in well under half the time.
void LoadSamplesOnOneThread() {
#if defined(__unix__)
    using SetThreads = void (*)(int);
    if (auto setThreads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
        setThreads(1);
#endif
}

void DropPlayer() {
    if (!player) return;
    fluid_player_stop(player);
    delete_fluid_player(player);
    player = nullptr;
    fluid_synth_all_sounds_off(synth, -1);
}

bool IsStandardMidi(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0) return false;
    uint32_t headerLength = uint32_t(bytes[4]) << 24 | uint32_t(bytes[5]) << 16 |
                            uint32_t(bytes[6]) << 8 | bytes[7];
    return headerLength >= 6 && headerLength <= bytes.size() - 8;
}

}  // namespace

bool StartMidiSynth(int32_t rate) {
    if (synth) return true;
    if (StepFails("music")) {
        RecordFailedStep("music");
        return false;
    }
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
        fluid_set_log_function(level, Silence, nullptr);
    settings = new_fluid_settings();
    if (!settings) {
        RecordFailedStep("music");
        return false;
    }
    // Songs are sequenced by the samples rendered, never by a timer thread.
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    if (rate > 0) sampleRate = rate;
    fluid_settings_setnum(settings, "synth.sample-rate", double(sampleRate));
    fluid_settings_setnum(settings, "synth.gain", kSynthGain);
    synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        settings = nullptr;
        RecordFailedStep("music");
        return false;
    }
    return true;
}

bool LoadMidiSoundfont() {
    if (!synth) return false;
    if (soundfontLoaded) return true;
    if (StepFails("soundfont")) {
        RecordFailedStep("soundfont");
        return false;
    }
    const char* named = std::getenv("SDL_SOUNDFONTS");
    std::string list = named && *named ? named : kPackagedSoundfont;
    LoadSamplesOnOneThread();
    size_t from = 0;
    while (from <= list.size() && !soundfontLoaded) {
        size_t to = list.find(';', from);
        if (to == std::string::npos) to = list.size();
        std::string path = list.substr(from, to - from);
        if (!path.empty() && fluid_synth_sfload(synth, path.c_str(), 1) != FLUID_FAILED)
            soundfontLoaded = true;
        from = to + 1;
    }
    if (!soundfontLoaded) RecordFailedStep("soundfont");
    return soundfontLoaded;
}

bool ConnectMidiOutput(SoundDevice* device) {
    if (!synth || !soundfontLoaded || !device) return false;
    if (output) return true;
    if (SoundDeviceRate(device) != sampleRate) return false;
    if (!AttachMusicRenderer(device, Render, nullptr)) return false;
    output = device;
    return true;
}

bool MidiSynthReady() { return synth && soundfontLoaded && output; }

void StopMidiSynth() {
    StopAllMidi();
    for (MidiSong& song : songs) UnloadMidiSong(&song);
    if (output) {
        DetachMusicRenderer(output);
        output = nullptr;
    }
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
    synth = nullptr;
    settings = nullptr;
    soundfontLoaded = false;
}

MidiSong* LoadMidiSong(const char* path) {
    if (!MidiSynthReady()) return nullptr;
    MidiSong* slot = nullptr;
    for (MidiSong& song : songs)
        if (!song.inUse) {
            slot = &song;
            break;
        }
    if (!slot) return nullptr;
    FILE* file = std::fopen(path, "rb");
    if (!file) return nullptr;
    std::vector<uint8_t> bytes;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size > 0 && size <= kMaxSongBytes && std::fseek(file, 0, SEEK_SET) == 0) {
        bytes.resize(size_t(size));
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
    }
    std::fclose(file);
    if (!IsStandardMidi(bytes)) return nullptr;
    slot->inUse = true;
    slot->bytes = std::move(bytes);
    slot->repeats = 0;
    return slot;
}

void UnloadMidiSong(MidiSong* song) {
    if (!song || !song->inUse) return;
    StopMidiSong(song);
    *song = MidiSong{};
}

void SetMidiSongRepeats(MidiSong* song, int32_t repeats) {
    if (song && song->inUse) song->repeats = repeats < 0 ? 0 : repeats;
}

int32_t MidiSongRepeats(const MidiSong* song) { return song && song->inUse ? song->repeats : 0; }

bool PlayMidiSong(MidiSong* song) {
    if (!song || !song->inUse || !MidiSynthReady()) return false;
    std::lock_guard<std::mutex> hold(playerLock);
    DropPlayer();
    current = song;
    if (SoundDeviceIsVirtual(output)) return true;  // nothing is rendered headless
    // A fresh sequencer on the song's bytes starts it from the top.
    player = new_fluid_player(synth);
    if (!player) return false;
    int plays = song->repeats < INT32_MAX ? song->repeats + 1 : INT32_MAX;
    bool started = fluid_player_add_mem(player, song->bytes.data(), song->bytes.size()) == FLUID_OK &&
                   fluid_player_set_loop(player, plays) == FLUID_OK &&
                   fluid_player_play(player) == FLUID_OK;
    if (!started) DropPlayer();
    return started;
}

void StopMidiSong(MidiSong* song) {
    if (!song || song != current) return;
    std::lock_guard<std::mutex> hold(playerLock);
    DropPlayer();
    current = nullptr;
}

void StopAllMidi() {
    if (current) StopMidiSong(current);
}

MidiSong* CurrentMidiSong() { return current; }

int32_t MidiOutputPeak() { return outputPeak; }

}  // namespace plat
