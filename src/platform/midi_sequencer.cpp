/*
 * Plays a parsed song by feeding its events to FluidSynth in step with the samples rendered.
 * RenderMidiSequence marks a step due at each block boundary, and SendDue carries it out at the
 * next boundary or when the song is stopped. Step turns the samples elapsed into milliseconds and
 * then ticks, and sends what each track owes. Nothing here locks: midi_synth.cpp holds its own
 * lock around rendering, starting and stopping.
 */
#include "platform/midi_sequencer.h"

#include <fluidsynth.h>

namespace plat {

namespace {

constexpr int32_t kBlock = 64;            // the synthesizer renders this many samples at a time
constexpr int32_t kStartTempo = 500000;   // microseconds a beat until the song says otherwise

// Rounds up to a block boundary, so a song starts on the next block to be rendered: 100 gives 128,
// and 128 stays 128.
uint32_t BlockStart(uint64_t samples) {
    return uint32_t((samples + kBlock - 1) / kBlock * kBlock);
}

void SetTempo(MidiSequencer* s, int32_t microsPerBeat) {
    // Single precision, and counted from the current block, as the player did.
    s->msPerTick = float(microsPerBeat) / float(s->song->division) / 1000.0f;
    // Time already played keeps its ticks; without a new starting point it would be rescaled to
    // the new tempo.
    s->startMs = s->nowMs;
    s->startTicks = s->nowTicks;
}

void Send(MidiSequencer* s, const MidiEvent& e) {
    fluid_synth_t* synth = s->synth;
    if (s->observer) s->observer(s->observerContext, s->dueTick / kBlock, e);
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
    // Three bytes, high first: 07 A1 20 is 500000. A track-end event sends nothing, but its tick
    // still holds the track open until then.
    const int32_t value = e.data[0] << 16 | e.data[1] << 8 | e.data[2];
    if (e.status == kMidiTempo) {
        SetTempo(s, value);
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
    // Set before SetTempo, which copies nowMs and nowTicks as its starting point.
    s->nowMs = s->startMs = ms;
    s->nowTicks = s->startTicks = 0;
    SetTempo(s, kStartTempo);
    for (size_t t = 0; t < s->song->trackEnds.size(); ++t)
        s->nextEvent[t] = t == 0 ? 0 : s->song->trackEnds[t - 1];
    return true;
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
        // Rounded to the nearest tick: at 480 ticks a beat and 500000 microseconds, 5 ms is 4.8
        // ticks, so 5.
        s->nowTicks = s->startTicks + int32_t(double(s->nowMs - s->startMs) / s->msPerTick + 0.5);
        bool ended = true;
        for (size_t t = 0; t < song.trackEnds.size(); ++t) {
            uint32_t& next = s->nextEvent[t];
            while (next < song.trackEnds[t] && song.events[next].tick <= uint32_t(s->nowTicks))
                Send(s, song.events[next++]);
            if (next < song.trackEnds[t]) ended = false;
        }
        if (ended) {
            fluid_synth_system_reset(s->synth);
            // A song that lasts no time at all would play every repeat at
            // once; it plays once.
            if (begunNow) s->playsLeft = 0;
            // The next play begins in this same step, so its tick 0 events go out without a
            // block's gap.
            begin = true;
        }
    } while (begin);
}

void SendDue(MidiSequencer* s) {
    if (!s->blockDue) return;
    s->blockDue = false;
    if (!s->song || !s->playing) return;
    // Both are the low 32 bits of the sample count, so the unsigned difference holds even when the
    // count wraps.
    const uint32_t samples = s->dueTick - s->startTick;
    // Cut to whole milliseconds, but from the song's start, so the error doesn't add up: at 22050
    // Hz, 64 samples give 2 and 128 give 5.
    Step(s, uint32_t(long(1000.0 * double(samples) / s->sampleRate)));
}

}  // namespace

void InitMidiSequencer(MidiSequencer* seq, fluid_synth_t* synth, double sampleRate) {
    *seq = MidiSequencer{};
    seq->synth = synth;
    seq->sampleRate = sampleRate;
}

void StartMidiSequence(MidiSequencer* seq, const MidiSequence* song, int32_t plays) {
    // Comes before the checks, so a refused song still silences the old one.
    StopMidiSequence(seq);
    if (!song || song->trackEnds.empty() || song->division == 0) return;
    seq->song = song;
    seq->playing = true;
    seq->inPlay = false;
    seq->playsLeft = plays > 0 ? plays : 1;
    seq->startTick = BlockStart(seq->samplesOut);
}

void StopMidiSequence(MidiSequencer* seq) {
    if (!seq->song) return;
    // Must come before the song is cleared, since SendDue drops the step without one.
    SendDue(seq);  // the player had sent them before the block was rendered
    seq->song = nullptr;
    seq->playing = false;
    fluid_synth_all_sounds_off(seq->synth, -1);
}

void RenderMidiSequence(MidiSequencer* seq, int16_t* stereo, int32_t frames) {
    while (frames > 0) {
        const int32_t intoBlock = int32_t(seq->samplesOut % kBlock);
        if (intoBlock == 0) {
            SendDue(seq);
            if (seq->song && seq->playing) {
                seq->blockDue = true;
                seq->dueTick = uint32_t(seq->samplesOut);
            }
        }
        // Pieces end at block boundaries, so event timing doesn't depend on the caller's buffer
        // size: 200 frames from sample 100 go as 28, 64, 64 and 44.
        const int32_t now = frames < kBlock - intoBlock ? frames : kBlock - intoBlock;
        fluid_synth_write_s16(seq->synth, now, stereo, 0, 2, stereo, 1, 2);
        stereo += 2 * now;
        frames -= now;
        seq->samplesOut += uint64_t(now);
    }
}

}  // namespace plat
