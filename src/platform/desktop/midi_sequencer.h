// Plays a song's events into a FluidSynth synthesizer in sample time, with the
// timing of FluidSynth's own file player, so that every song sounds sample for
// sample as it did through that player: the events due are worked out once
// every 64-sample block, inside the synthesizer's rendering of that block,
// from the milliseconds rendered since the song's start; tempo changes count
// from the block where they fall; each play of a song starts at 120 beats a
// minute, and the synthesizer is reset between plays. A song timed in SMPTE
// frames counts its ticks a second, whatever its tempo events say.
//
// Its work is bounded whatever the song: at most kMidiEventsPerChunk events
// reach the synthesizer in a chunk of kMidiChunkSamples samples, and those
// due beyond them are dropped unread (a tempo change among them still takes
// effect). The caller serialises every call.
#pragma once
#include <fluidsynth/types.h>

#include <cstdint>

#include "platform/midi_synth.h"

namespace plat {

// What the synthesizer can take: once its 256 voices all sound, a note-on
// costs it up to 4 us, so 1024 of them take a tenth of the 46 ms a chunk of
// 1024 samples lasts at 22050 a second, and no chunk has use for more notes
// than it has voices. Far more than any song written to be heard needs.
constexpr uint32_t kMidiEventsPerChunk = 1024;
constexpr uint32_t kMidiChunkSamples = 1024;

// Told of every event as it is sent, with the number of the block whose
// start made it due (blocks counted from InitMidiSequencer). For tests.
using MidiEventObserver = void (*)(void* context, uint32_t block, const MidiEvent& event);

struct MidiSequencer {
    fluid_synth_t* synth;
    // FluidSynth calls in from within the rendering of every block only for
    // a file player: this one plays a silent song of ours, built in, that
    // never ends, and its tick callback steps our sequencer.
    fluid_player_t* clock;
    double sampleRate;
    uint64_t samplesOut;  // rendered since InitMidiSequencer
    // The song, from its start until it is stopped (it may have ended).
    const MidiSequence* song;
    bool playing;            // false once its last play has ended
    bool inPlay;             // one of its plays has begun
    int32_t playsLeft;       // plays still to begin
    uint32_t startTick;      // the synthesizer's sample count at the start
    uint32_t block;          // the block being rendered
    // The current play's clock: milliseconds since the start, song ticks.
    uint32_t startMs, nowMs;
    int32_t startTicks, nowTicks;
    float msPerTick;
    uint32_t nextEvent[kMaxMidiTracks];  // each track's next event
    // The chunk being rendered (counted from InitMidiSequencer) and how many
    // events it may still send.
    uint32_t chunk;
    uint32_t eventsLeft;
    MidiEventObserver observer;
    void* observerContext;
};

// On a synthesizer that has rendered nothing yet (the clock counts from its
// first sample). False when it cannot run the clock.
bool InitMidiSequencer(MidiSequencer* seq, fluid_synth_t* synth, double sampleRate);
void ReleaseMidiSequencer(MidiSequencer* seq);
// Starts `song` from its beginning, to play `plays` times in a row (at least
// once), after stopping whatever was playing.
void StartMidiSequence(MidiSequencer* seq, const MidiSequence* song, int32_t plays);
// Stops the song at once and silences every channel (unless `soundsOff` is
// false: then the synthesizer is not called); nothing when none plays.
void StopMidiSequence(MidiSequencer* seq, bool soundsOff = true);
// Renders interleaved stereo frames, sending the song's events as they fall due.
void RenderMidiSequence(MidiSequencer* seq, int16_t* stereo, int32_t frames);

}  // namespace plat
