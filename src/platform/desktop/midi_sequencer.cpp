#include "platform/desktop/midi_sequencer.h"

#include <fluidsynth.h>

#include <algorithm>

namespace plat {

namespace {

constexpr int32_t kBlock = 64;           // the synthesizer renders this many samples at a time
constexpr int32_t kStartTempo = 500000;  // microseconds a beat until the song says otherwise

// The clock: a beat of 1000 ticks a second, so that its tick is the
// milliseconds rendered since it started, and nothing to play for 9 days,
// longer than the synthesizer's sample count runs before it wraps (54 hours
// at 22050 samples a second), after which its ticks start again from 0.
const unsigned char kClockSong[] = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xE8,
    'M', 'T', 'r', 'k', 0, 0, 0, 28,
    0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // 1,000,000 us a beat
    0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x06, 0x00,  // a marker, 2^28 - 1 ticks on
    0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x06, 0x00,  // another as far again
    0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00,  // the end, as far again
};

uint32_t BlockStart(uint64_t samples) {
    return uint32_t((samples + kBlock - 1) / kBlock * kBlock);
}

// Milliseconds since a start, as the synthesizer's sample timer counts them.
uint32_t TimerMs(const MidiSequencer* s, uint32_t samples) {
    return uint32_t(long(1000.0 * double(samples) / s->sampleRate));
}

void SetTempo(MidiSequencer* s, int32_t microsPerBeat) {
    const uint16_t division = s->song->division;
    // Single precision, and counted from the current block, as the player did.
    if (MidiTimedInFrames(division)) s->msPerTick = float(1000.0 / MidiTicksPerSecond(division));
    else s->msPerTick = float(microsPerBeat) / float(division) / 1000.0f;
    s->startMs = s->nowMs;
    s->startTicks = s->nowTicks;
}

int32_t TempoOf(const MidiEvent& e) { return e.data[0] << 16 | e.data[1] << 8 | e.data[2]; }

void Send(MidiSequencer* s, const MidiEvent& e) {
    if (s->observer) s->observer(s->observerContext, s->block, e);
    fluid_synth_t* synth = s->synth;
    const int channel = e.status & 0x0F;
    switch (e.status & 0xF0) {
        case 0x80: fluid_synth_noteoff(synth, channel, e.data[0]); return;
        case 0x90: fluid_synth_noteon(synth, channel, e.data[0], e.data[1]); return;
        case 0xA0: fluid_synth_key_pressure(synth, channel, e.data[0], e.data[1]); return;
        case 0xB0: fluid_synth_cc(synth, channel, e.data[0], e.data[1]); return;
        case 0xC0: fluid_synth_program_change(synth, channel, e.data[0]); return;
        case 0xD0: fluid_synth_channel_pressure(synth, channel, e.data[0]); return;
        case 0xE0: fluid_synth_pitch_bend(synth, channel, e.data[1] << 7 | e.data[0]); return;
        default: break;
    }
    const int32_t value = TempoOf(e);
    if (e.status == kMidiTempo) {
        // Time code has no beat for a tempo to measure.
        if (!MidiTimedInFrames(s->song->division)) SetTempo(s, value);
    } else if (e.status == kMidiSysex) {
        const MidiSequence& song = *s->song;
        const uint32_t from = song.sysexStarts[size_t(value)], to = song.sysexStarts[size_t(value) + 1];
        fluid_synth_sysex(synth, reinterpret_cast<const char*>(song.sysexBytes.data() + from),
                          int(to - from), nullptr, nullptr, nullptr, 0);
    }
}

// The next play from its first tick; false when every play has been made.
bool BeginPlay(MidiSequencer* s, uint32_t ms) {
    if (s->playsLeft == 0) return false;
    --s->playsLeft;
    s->inPlay = true;
    s->nowMs = s->startMs = ms;
    s->nowTicks = s->startTicks = 0;
    SetTempo(s, kStartTempo);
    for (size_t t = 0; t < s->song->trackEnds.size(); ++t)
        s->nextEvent[t] = t == 0 ? 0 : s->song->trackEnds[t - 1];
    return true;
}

// Passes over the events of one track from `next` that are due by `now`,
// beyond what the chunk may send: found by halving, as there may be millions,
// and only the last tempo change among them is kept, as it is the one that
// would have counted (each counts from this block). Gives the next event.
uint32_t DropDue(MidiSequencer* s, uint32_t next, uint32_t end, uint32_t now) {
    const MidiSequence& song = *s->song;
    const auto first = song.events.begin() + next;
    const auto past = std::upper_bound(first, song.events.begin() + end, now,
                                       [](uint32_t tick, const MidiEvent& e) { return tick < e.tick; });
    const uint32_t stop = uint32_t(past - song.events.begin());
    const auto tempo = std::lower_bound(song.tempoEvents.begin(), song.tempoEvents.end(), stop);
    if (tempo != song.tempoEvents.begin() && *(tempo - 1) >= next && !MidiTimedInFrames(song.division))
        SetTempo(s, TempoOf(song.events[*(tempo - 1)]));
    return stop;
}

// What the player did once a block: everything due by now, track after track.
void Step(MidiSequencer* s, uint32_t ms) {
    const MidiSequence& song = *s->song;
    bool begin = !s->inPlay;
    do {
        const bool begunNow = begin;
        if (begin && !BeginPlay(s, ms)) {
            s->playing = false;
            return;
        }
        begin = false;
        s->nowMs = ms;
        s->nowTicks = s->startTicks + int32_t(double(s->nowMs - s->startMs) / s->msPerTick + 0.5);
        bool ended = true;
        const uint32_t now = uint32_t(s->nowTicks);
        for (size_t t = 0; t < song.trackEnds.size(); ++t) {
            uint32_t& next = s->nextEvent[t];
            const uint32_t end = song.trackEnds[t];
            for (; next < end && song.events[next].tick <= now; ++next) {
                if (s->eventsLeft == 0) {
                    next = DropDue(s, next, end, now);
                    break;
                }
                --s->eventsLeft;
                Send(s, song.events[next]);
            }
            if (next < end) ended = false;
        }
        if (ended) {
            // A song that lasts no time at all would play every repeat at
            // once; it plays once.
            if (begunNow) s->playsLeft = 0;
            // Between two plays the synthesizer is reset; after the last the
            // sound rings on as it ends.
            if (s->playsLeft != 0) fluid_synth_system_reset(s->synth);
            begin = true;
        }
    } while (begin);
}

// The first sample of the block whose rendering the clock is in, from the
// clock's milliseconds: below 64,000 samples a second every block has its own.
uint32_t BlockOfClock(const MidiSequencer* s, uint32_t ms) {
    uint64_t block = uint64_t(double(ms) * s->sampleRate / (1000.0 * kBlock));
    while (block > 0 && TimerMs(s, uint32_t((block - 1) * kBlock)) >= ms) --block;
    while (TimerMs(s, uint32_t(block * kBlock)) < ms) ++block;
    return uint32_t(block * kBlock);
}

int OnClockTick(void* data, int tick) {
    auto* s = static_cast<MidiSequencer*>(data);
    const uint32_t blockStart = BlockOfClock(s, uint32_t(tick));
    s->block = blockStart / kBlock;
    if (blockStart / kMidiChunkSamples != s->chunk) {
        s->chunk = blockStart / kMidiChunkSamples;
        s->eventsLeft = kMidiEventsPerChunk;
    }
    if (s->song && s->playing) Step(s, TimerMs(s, blockStart - s->startTick));
    return FLUID_OK;
}

}  // namespace

bool InitMidiSequencer(MidiSequencer* seq, fluid_synth_t* synth, double sampleRate) {
    *seq = MidiSequencer{};
    seq->synth = synth;
    seq->sampleRate = sampleRate;
    seq->eventsLeft = kMidiEventsPerChunk;
    seq->clock = new_fluid_player(synth);
    if (!seq->clock) return false;
    const bool running = fluid_player_add_mem(seq->clock, kClockSong, sizeof kClockSong) == FLUID_OK &&
                         fluid_player_set_loop(seq->clock, -1) == FLUID_OK &&
                         fluid_player_set_tick_callback(seq->clock, OnClockTick, seq) == FLUID_OK &&
                         fluid_player_play(seq->clock) == FLUID_OK;
    if (!running) ReleaseMidiSequencer(seq);
    return running;
}

void ReleaseMidiSequencer(MidiSequencer* seq) {
    StopMidiSequence(seq);
    if (seq->clock) {
        fluid_player_stop(seq->clock);
        delete_fluid_player(seq->clock);
    }
    seq->clock = nullptr;
}

void StartMidiSequence(MidiSequencer* seq, const MidiSequence* song, int32_t plays) {
    StopMidiSequence(seq);
    if (!seq->clock || !song || song->trackEnds.empty() || song->trackEnds.size() > size_t(kMaxMidiTracks) ||
        song->division == 0)
        return;
    seq->song = song;
    seq->playing = true;
    seq->inPlay = false;
    seq->playsLeft = plays > 0 ? plays : 1;
    seq->startTick = BlockStart(seq->samplesOut);
}

void StopMidiSequence(MidiSequencer* seq, bool soundsOff) {
    if (!seq->song) return;
    seq->song = nullptr;
    seq->playing = false;
    if (soundsOff) fluid_synth_all_sounds_off(seq->synth, -1);
}

void RenderMidiSequence(MidiSequencer* seq, int16_t* stereo, int32_t frames) {
    fluid_synth_write_s16(seq->synth, frames, stereo, 0, 2, stereo, 1, 2);
    seq->samplesOut += uint64_t(frames);
}

}  // namespace plat
