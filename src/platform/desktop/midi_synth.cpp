// The desktop's synthesizer: FluidSynth rendering into the sound device's
// output, the songs sequenced on the audio thread; the song slots are
// platform/song_slots.cpp's.
#include "platform/song_slots.h"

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
#include <system_error>
#include <thread>
#include <utility>

#include "platform/desktop/midi_sequencer.h"
#include "platform/soundfont_file.h"

namespace plat {

namespace {

constexpr const char* kPackagedSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// FluidSynth's own default (0.2) leaves the songs far under the sound effects;
// this puts the title song level with sustained machine-gun fire.
constexpr double kSynthGain = 0.32;

fluid_settings_t* settings = nullptr;
fluid_synth_t* synth = nullptr;
// The soundfont is chosen at start-up, from its chunks, and read into the
// synthesizer on a loader thread while the title is shown; the songs load
// and start meanwhile. Whatever of SDL_SOUNDFONTS follows the chosen one is
// tried in turn should the synthesizer not read it after all.
bool soundfontChosen = false;
std::string chosenSoundfont, laterSoundfonts;
std::thread soundfontLoader;
std::atomic<bool> soundfontReady{false};
int32_t sampleRate = 22050;
SoundDevice* output = nullptr;
MidiSequence sequences[kMaxMidiSongs];  // each song slot's

// The audio thread renders while the game thread starts and stops songs; the
// lock is held for one mixing chunk at most, and only lists of events are
// handed over, never anything to read or parse.
std::mutex playerLock;
MidiSequencer sequencer;
// The synthesizer renders from the first block after its soundfont is in
// and a song has started, never before: a song started while the soundfont
// loads loses none of its first notes, and sounds as one started with the
// soundfont in (the synthesizer's reverb and chorus run on from its first
// sample, so it starts at the same one). Under playerLock.
bool rendering = false;

std::atomic<int32_t> outputPeak{0};

void Silence(int, const char*, void*) {}

void Render(int16_t* stereo, int32_t frames, void*) {
    std::lock_guard<std::mutex> hold(playerLock);
    if (!rendering) rendering = sequencer.song && soundfontReady.load(std::memory_order_acquire);
    if (!rendering) {
        std::memset(stereo, 0, size_t(frames) * 2 * sizeof *stereo);
        return;
    }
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
    if (auto setThreads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
        setThreads(1);
#endif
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

void SayNotLoaded(const std::string& path, const char* why) {
    std::fprintf(stderr, "lopstrike: the soundfont %s is not loaded: %s\n", path.c_str(), why);
}

// Picks the next soundfont of `list` from `from` that passes its check,
// naming each one before it that does not; false when none is left.
bool ChooseSoundfont(const std::string& list, size_t from, std::string* chosen, std::string* later) {
    while (from <= list.size()) {
        size_t to = list.find_first_of(kSoundfontSeparators, from);
        if (to == std::string::npos) to = list.size();
        const std::string path = list.substr(from, to - from);
        from = to + 1;
        if (path.empty()) continue;
        if (const char* problem = SoundfontProblem(path.c_str())) {
            SayNotLoaded(path, problem);
            continue;
        }
        *chosen = path;
        *later = from <= list.size() ? list.substr(from) : std::string();
        return true;
    }
    return false;
}

// On the loader thread: the chosen soundfont, or the first of those after it
// that the synthesizer reads. The game thread meanwhile calls nothing of the
// synthesizer's that would wait for it (see `rendering`).
void LoadChosenSoundfont() {
    LoadSamplesOnOneThread();
    std::string path = chosenSoundfont, later = laterSoundfonts;
    for (;;) {
        if (LoadIntoSynth(path)) {
            soundfontReady.store(true, std::memory_order_release);
            return;
        }
        SayNotLoaded(path, "the synthesizer cannot read it");
        const std::string rest = later;
        if (!ChooseSoundfont(rest, 0, &path, &later)) return;
    }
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
    if (soundfontChosen) return true;
    const char* named = std::getenv("SDL_SOUNDFONTS");
    const std::string list = named && *named ? named : kPackagedSoundfont;
    if (list.find_first_not_of(kSoundfontSeparators) == std::string::npos) {
        std::fputs("lopstrike: SDL_SOUNDFONTS names no soundfont; the songs are silent\n", stderr);
        return false;
    }
    soundfontChosen = ChooseSoundfont(list, 0, &chosenSoundfont, &laterSoundfonts);
    return soundfontChosen;
}

bool ConnectMidiOutput(SoundDevice* device) {
    if (!synth || !soundfontChosen || !device) return false;
    if (output) return true;
    if (SoundDeviceRate(device) != sampleRate) return false;
    if (!AttachMusicRenderer(device, Render, nullptr)) return false;
    output = device;
    // A silent device renders nothing, so its synthesizer reads no soundfont.
    if (SoundDeviceIsVirtual(device)) return true;
    try {
        soundfontLoader = std::thread(LoadChosenSoundfont);
    } catch (const std::system_error&) {
        LoadChosenSoundfont();  // no thread to be had: read it now
    }
    return true;
}

bool WaitForMidiSoundfont() {
    if (soundfontLoader.joinable()) soundfontLoader.join();
    return soundfontReady.load(std::memory_order_acquire);
}

bool MidiSynthStarted() { return synth != nullptr; }
bool MidiSoundfontChosen() { return soundfontChosen; }
bool MidiSynthReady() { return synth && soundfontChosen && output; }

void StopMidiSynth() {
    WaitForMidiSoundfont();  // the synthesizer is not deleted under the loader
    UnloadAllMidiSongs();
    if (output) {
        DetachMusicRenderer(output);
        output = nullptr;
    }
    ReleaseMidiSequencer(&sequencer);
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
    synth = nullptr;
    settings = nullptr;
    soundfontChosen = false;
    soundfontReady = false;
    rendering = false;
}

void KeepSongSlot(int32_t slot, MidiSequence&& sequence) { sequences[slot] = std::move(sequence); }
void ForgetSongSlot(int32_t slot) { sequences[slot] = MidiSequence{}; }
bool SongOutputSilent() { return SoundDeviceIsVirtual(output); }

void PlaySongSlot(int32_t slot, int32_t plays) {
    std::lock_guard<std::mutex> hold(playerLock);
    // Before the first block nothing has sounded: the synthesizer, perhaps
    // still reading its soundfont, is left alone.
    if (!rendering) StopMidiSequence(&sequencer, false);
    StartMidiSequence(&sequencer, &sequences[slot], plays);
}

void StopSongSlot() {
    std::lock_guard<std::mutex> hold(playerLock);
    StopMidiSequence(&sequencer, rendering);
}

int32_t MidiOutputPeak() { return outputPeak; }

}  // namespace plat
