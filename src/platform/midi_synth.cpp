#include "platform/midi_synth.h"

#include <fluidsynth.h>
#if defined(__unix__)
#include <dlfcn.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/files.h"
#include "platform/midi_sequencer.h"

namespace plat {

struct MidiSong {
    bool inUse = false;
    MidiSequence sequence;
    int32_t repeats = 0;
};

namespace {

constexpr const char* kPackagedSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// FluidSynth's own default (0.2) leaves the songs far under the sound effects;
// this puts the title song level with sustained machine-gun fire.
constexpr double kSynthGain = 0.32;

fluid_settings_t* settings = nullptr;
fluid_synth_t* synth = nullptr;
bool soundfontLoaded = false;
// Kept after StopMidiSynth, so a later start with rate 0 uses the last rate given.
int32_t sampleRate = 22050;
SoundDevice* output = nullptr;
MidiSong songs[kMaxMidiSongs];
MidiSong* current = nullptr;

// The audio thread renders while the game thread starts and stops songs; the
// lock is held for one mixing chunk at most, and only lists of events are
// handed over, never anything to read or parse.
std::mutex playerLock;
MidiSequencer sequencer;

// Atomic because MidiOutputPeak reads it without taking playerLock.
std::atomic<int32_t> outputPeak{0};

void Silence(int, const char*, void*) {}

void Render(int16_t* stereo, int32_t frames, void*) {
    std::lock_guard<std::mutex> hold(playerLock);
    RenderMidiSequence(&sequencer, stereo, frames);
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
    // Looked up at run time, so the program needs no OpenMP of its own and simply goes on where
    // the function is absent.
    if (auto setThreads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
        setThreads(1);
#endif
}

// Why the soundfont at `path` cannot be handed to the synthesizer, or null
// when it may be. Only a regular file is opened (the synthesizer's own open
// would wait for ever on a named pipe), and one cut short is refused here,
// where we can say so, rather than by the synthesizer.
const char* SoundfontProblem(const char* path) {
    errno = 0;
    std::FILE* file = OpenRegularFile(path);
    if (!file) return errno ? std::strerror(errno) : "it is not a regular file";
    unsigned char head[12];
    const bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
    const long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    std::fclose(file);
    // A RIFF form of SoundFont 2 ("sfbk") or downloadable sounds ("DLS ").
    if (!read || std::memcmp(head, "RIFF", 4) != 0 ||
        (std::memcmp(head + 8, "sfbk", 4) != 0 && std::memcmp(head + 8, "DLS ", 4) != 0))
        return "it is not a soundfont";
    const uint32_t declared = uint32_t(head[4]) | uint32_t(head[5]) << 8 | uint32_t(head[6]) << 16 | uint32_t(head[7]) << 24;
    if (size < 0 || 8 + uint64_t(declared) > uint64_t(size)) return "it is cut short";
    return nullptr;
}

// A soundfont FluidSynth cannot read it hands on to its reader of DLS files,
// libinstpatch, which complains through GLib on standard error. Its words are
// held back during the load, as FluidSynth's own are: the game says why in
// one line. GLib is only there with libinstpatch, so it is looked up.
bool LoadIntoSynth(const std::string& path) {
#if defined(__unix__)
    using LogFunction = void (*)(const char*, int, const char*, void*);
    using SetDefault = LogFunction (*)(LogFunction, void*);
    auto setDefault = reinterpret_cast<SetDefault>(dlsym(RTLD_DEFAULT, "g_log_set_default_handler"));
    LogFunction before = nullptr;
    if (setDefault) before = setDefault([](const char*, int, const char*, void*) {}, nullptr);
    const bool loaded = fluid_synth_sfload(synth, path.c_str(), 1) != FLUID_FAILED;
    if (setDefault) setDefault(before, nullptr);
    return loaded;
#else
    return fluid_synth_sfload(synth, path.c_str(), 1) != FLUID_FAILED;
#endif
}

bool LoadSoundfont(const std::string& path) {
    const char* problem = SoundfontProblem(path.c_str());
    if (!problem && LoadIntoSynth(path)) return true;
    std::fprintf(stderr, "lopstrike: the soundfont %s is not loaded: %s\n", path.c_str(),
                 problem ? problem : "the synthesizer cannot read it");
    return false;
}

}  // namespace

bool StartMidiSynth(int32_t rate) {
    if (synth) return true;
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
        fluid_set_log_function(level, Silence, nullptr);
    settings = new_fluid_settings();
    if (!settings) {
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
        return false;
    }
    if (!InitMidiSequencer(&sequencer, synth, double(sampleRate))) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        synth = nullptr;
        settings = nullptr;
        return false;
    }
    return true;
}

bool LoadMidiSoundfont() {
    if (!synth) return false;
    if (soundfontLoaded) return true;
    const char* named = std::getenv("SDL_SOUNDFONTS");
    std::string list = named && *named ? named : kPackagedSoundfont;
    LoadSamplesOnOneThread();
    bool tried = false;
    size_t from = 0;
    while (from <= list.size() && !soundfontLoaded) {
        size_t to = list.find_first_of(kSoundfontSeparators, from);
        if (to == std::string::npos) to = list.size();
        const std::string path = list.substr(from, to - from);
        if (!path.empty()) {
            tried = true;
            soundfontLoaded = LoadSoundfont(path);
        }
        from = to + 1;
    }
    if (!tried) std::fputs("lopstrike: SDL_SOUNDFONTS names no soundfont; the songs are silent\n", stderr);
    return soundfontLoaded;
}

bool ConnectMidiOutput(SoundDevice* device) {
    if (!synth || !soundfontLoaded || !device) return false;
    if (output) return true;
    // Render does no resampling, so with unequal rates songs would play at the wrong pitch and
    // speed.
    if (SoundDeviceRate(device) != sampleRate) return false;
    if (!AttachMusicRenderer(device, Render, nullptr)) return false;
    output = device;
    return true;
}

bool MidiSynthStarted() { return synth != nullptr; }
bool MidiSoundfontLoaded() { return soundfontLoaded; }
bool MidiSynthReady() { return synth && soundfontLoaded && output; }

void StopMidiSynth() {
    StopAllMidi();
    for (MidiSong& song : songs) UnloadMidiSong(&song);
    if (output) {
        DetachMusicRenderer(output);
        output = nullptr;
    }
    ReleaseMidiSequencer(&sequencer);
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
    synth = nullptr;
    settings = nullptr;
    soundfontLoaded = false;
}

MidiSong* LoadMidiSong(MidiSequence&& sequence) {
    if (!MidiSynthReady()) return nullptr;
    for (MidiSong& song : songs) {
        if (song.inUse) continue;
        song.inUse = true;
        song.sequence = std::move(sequence);
        song.repeats = 0;
        return &song;
    }
    return nullptr;
}

void UnloadMidiSong(MidiSong* song) {
    if (!song || !song->inUse) return;
    // Stopping comes first, so that no player is still on the song when its bytes are freed.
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
    current = song;
    if (SoundDeviceIsVirtual(output)) return true;  // a silent device renders nothing
    const int32_t plays = song->repeats < INT32_MAX ? song->repeats + 1 : INT32_MAX;
    StartMidiSequence(&sequencer, &song->sequence, plays);
    return true;
}

void StopMidiSong(MidiSong* song) {
    if (!song || song != current) return;
    std::lock_guard<std::mutex> hold(playerLock);
    StopMidiSequence(&sequencer);
    current = nullptr;
}

void StopAllMidi() {
    if (current) StopMidiSong(current);
}

MidiSong* CurrentMidiSong() { return current; }

int32_t MidiOutputPeak() { return outputPeak; }

}  // namespace plat
