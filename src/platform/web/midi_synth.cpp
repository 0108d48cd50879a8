// Songs in the page: the page's synthesizer (FluidSynth in an audio worklet,
// music.js) loads the General MIDI soundfont itself and plays a song handed
// to it as timed messages. Each song is turned into those once, when it is
// loaded; on a silent device nothing is handed over.
#include "platform/song_slots.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/web/machine.h"

namespace plat {

// A song slot as the page is handed it.
struct PageSong {
    std::vector<uint32_t> messages;  // status | data1 << 8 | data2 << 16
    std::vector<double> times;       // each message's ms from the song's start
    double lengthMs = 0;
};

namespace {

bool started = false;
bool soundfontLoaded = false;
SoundDevice* output = nullptr;
PageSong songs[kMaxMidiSongs];

struct Timed {
    uint32_t tick;
    uint32_t order;  // tracks in file order, events in track order
    const MidiEvent* event;
};

// Every track's events on one time line, ticks turned into milliseconds by
// the tempo changes met on the way (120 beats a minute until the first), or
// for time code by its ticks a second.
void Sequence(const MidiSequence& s, PageSong* song) {
    std::vector<Timed> all;
    all.reserve(s.events.size());
    uint32_t begin = 0;
    for (uint32_t end : s.trackEnds) {
        for (uint32_t i = begin; i < end && i < s.events.size(); ++i) all.push_back({s.events[i].tick, i, &s.events[i]});
        begin = end;
    }
    std::stable_sort(all.begin(), all.end(), [](const Timed& a, const Timed& b) { return a.tick < b.tick; });
    const double division = s.division ? s.division : 96;
    const bool frames = MidiTimedInFrames(s.division);
    const double msPerFrameTick = frames ? 1000.0 / MidiTicksPerSecond(s.division) : 0;
    double usPerBeat = 500000;
    double ms = 0;
    uint32_t lastTick = 0;
    for (const Timed& t : all) {
        ms += double(t.tick - lastTick) * (frames ? msPerFrameTick : usPerBeat / division / 1000.0);
        lastTick = t.tick;
        const MidiEvent& e = *t.event;
        if (e.status == kMidiTempo) {
            if (!frames) usPerBeat = double(uint32_t(e.data[0]) << 16 | uint32_t(e.data[1]) << 8 | e.data[2]);
        } else if (e.status >= 0x80 && e.status < 0xF0) {
            song->messages.push_back(uint32_t(e.status) | uint32_t(e.data[0]) << 8 | uint32_t(e.data[1]) << 16);
            song->times.push_back(ms);
        }
        song->lengthMs = ms;  // the last event, a track's end among them
    }
}

}  // namespace

bool StartMidiSynth(int32_t) {
    started = true;
    return true;
}

// The page fetches and loads the soundfont when its audio starts.
bool LoadMidiSoundfont() {
    if (!started) return false;
    soundfontLoaded = true;
    return true;
}

bool ConnectMidiOutput(SoundDevice* device) {
    if (!started || !soundfontLoaded || !device) return false;
    if (output) return true;
    if (!AttachMusicRenderer(device, nullptr, nullptr)) return false;
    output = device;
    return true;
}

bool MidiSynthStarted() { return started; }
bool MidiSoundfontChosen() { return soundfontLoaded; }
bool WaitForMidiSoundfont() { return soundfontLoaded; }
bool MidiSynthReady() { return started && soundfontLoaded && output; }

void StopMidiSynth() {
    UnloadAllMidiSongs();
    if (output) {
        DetachMusicRenderer(output);
        output = nullptr;
    }
    started = false;
    soundfontLoaded = false;
}

void KeepSongSlot(int32_t slot, MidiSequence&& sequence) {
    songs[slot] = PageSong{};
    if (!SoundDeviceIsVirtual(output)) Sequence(sequence, &songs[slot]);
}

void ForgetSongSlot(int32_t slot) { songs[slot] = PageSong{}; }
bool SongOutputSilent() { return SoundDeviceIsVirtual(output); }

void PlaySongSlot(int32_t slot, int32_t plays) {
    const PageSong& song = songs[slot];
    // A song that lasts no time would play every repeat at once: it plays once.
    web_song_play_events(song.messages.data(), song.times.data(), int32_t(song.messages.size()), song.lengthMs,
                         song.lengthMs <= 0 ? 1 : plays);
}

void StopSongSlot() { web_song_stop(); }

int32_t MidiOutputPeak() { return output && !SoundDeviceIsVirtual(output) ? web_song_level() : 0; }

}  // namespace plat
