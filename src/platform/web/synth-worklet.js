// The synthesizer's audio side: FluidSynth (js-synthesizer's build, loaded
// into this worklet before this file) renders the songs on the audio thread.
// A song comes either as a Standard MIDI File for FluidSynth's own player or
// as a list of timed MIDI messages that this processor sequences itself,
// exact to the sample. Every command is answered once it has been carried
// out, so a caller may wait for it before rendering starts.
/* global AudioWorkletGlobalScope, AudioWorkletProcessor, registerProcessor, sampleRate */
'use strict';

// js-synthesizer hangs its classes on the worklet scope's interface object.
const JSSynth = AudioWorkletGlobalScope.JSSynth;

const kReportFrames = Math.round(sampleRate / 20);  // levels go out 20 times a second
// The desktop's synthesizer gain, which puts the title song level with
// sustained machine-gun fire.
const kGain = 0.32;
// As on the desktop: at most this many messages reach the synthesizer in a
// chunk of frames, and those due beyond them are dropped, so no song can
// hold the audio thread for longer than the chunk lasts.
const kEventsPerChunk = 1024;
const kChunkFrames = 1024;

// The first of `at` from index `from` that falls after `position`.
function firstAfter(at, from, position) {
  let low = from;
  let high = at.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (at[middle] <= position) low = middle + 1;
    else high = middle;
  }
  return low;
}

class LopstrikeSynth extends AudioWorkletProcessor {
  constructor() {
    super();
    this.synth = null;
    this.song = null;      // the timed-message song being played
    this.smfPlaying = false;
    this.peak = 0;
    this.framesToReport = kReportFrames;
    this.rendered = 0;     // frames rendered since the processor started
    this.chunk = 0;
    this.eventsLeft = kEventsPerChunk;
    this.work = JSSynth.Synthesizer.waitForWasmInitialized().then(() => {
      const synth = new JSSynth.Synthesizer();
      synth.init(sampleRate, { initialGain: kGain });
      this.synth = synth;
    });
    this.port.onmessage = (e) => {
      // One command after the other, each once the previous one is done.
      this.work = this.work
        .then(() => this.carryOut(e.data))
        .then((answer) => this.port.postMessage(Object.assign({ kind: 'done', id: e.data.id }, answer)),
              (error) => this.port.postMessage({ kind: 'failed', id: e.data.id, reason: String(error) }));
    };
  }

  async carryOut(command) {
    const synth = this.synth;
    switch (command.kind) {
      case 'soundfont':
        return { font: await synth.loadSFont(command.bytes) };
      case 'smf':
        this.silence();
        await synth.resetPlayer();
        await synth.addSMFDataToPlayer(command.bytes);
        synth.setPlayerLoop(command.plays);
        await synth.playPlayer();
        this.smfPlaying = true;
        return {};
      case 'events':
        this.silence();
        synth.midiSystemReset();
        const end = Math.round(command.length * sampleRate / 1000);
        this.song = {
          messages: command.messages,
          // Message times and the song's end as frames from the song's start.
          at: Float64Array.from(command.times, (ms) => Math.round(ms * sampleRate / 1000)),
          end,
          next: 0,
          position: 0,
          // A song that lasts no time would play every repeat at once.
          playsLeft: end > 0 ? command.plays : 1,
        };
        return {};
      case 'stop':
        this.silence();
        return {};
      default:
        throw new Error('unknown command ' + command.kind);
    }
  }

  silence() {
    this.song = null;
    if (this.smfPlaying) this.synth.stopPlayer();
    this.smfPlaying = false;
    this.synth.midiAllSoundsOff();
  }

  send(message) {
    const s = this.synth;
    const channel = message & 15;
    const a = (message >> 8) & 127;
    const b = (message >> 16) & 127;
    switch (message & 0xf0) {
      case 0x80: s.midiNoteOff(channel, a); break;
      case 0x90: s.midiNoteOn(channel, a, b); break;
      case 0xa0: s.midiKeyPressure(channel, a, b); break;
      case 0xb0: s.midiControl(channel, a, b); break;
      case 0xc0: s.midiProgramChange(channel, a); break;
      case 0xd0: s.midiChannelPressure(channel, a); break;
      case 0xe0: s.midiPitchBend(channel, a | (b << 7)); break;
      default: break;  // system messages carry nothing for the synthesizer
    }
  }

  // Renders frames [from, to) of this block.
  render(left, right, from, to) {
    if (to > from) this.synth.render([left.subarray(from, to), right.subarray(from, to)]);
  }

  sequence(left, right) {
    const frames = left.length;
    let done = 0;
    while (this.song && done < frames) {
      const song = this.song;
      const due = song.next < song.messages.length ? song.at[song.next] : song.end;
      const step = Math.min(frames - done, Math.max(0, due - song.position));
      this.render(left, right, done, done + step);
      done += step;
      song.position += step;
      if (song.position < due) break;
      if (song.next < song.messages.length) {
        const chunk = Math.floor((this.rendered + done) / kChunkFrames);
        if (chunk !== this.chunk) {
          this.chunk = chunk;
          this.eventsLeft = kEventsPerChunk;
        }
        if (this.eventsLeft > 0) {
          --this.eventsLeft;
          this.send(song.messages[song.next++]);
        } else {
          song.next = firstAfter(song.at, song.next, song.position);
        }
      } else if (--song.playsLeft > 0) {
        song.next = 0;
        song.position = 0;
      } else {
        this.song = null;
        this.port.postMessage({ kind: 'ended' });
      }
    }
    this.render(left, right, done, frames);
  }

  process(inputs, outputs) {
    const out = outputs[0];
    if (!this.synth || out.length === 0) return true;
    const left = out[0];
    const right = out.length > 1 ? out[1] : new Float32Array(left.length);
    if (this.song) this.sequence(left, right);
    else this.render(left, right, 0, left.length);
    this.rendered += left.length;
    if (this.smfPlaying && !this.synth.isPlayerPlaying()) {
      this.smfPlaying = false;
      this.port.postMessage({ kind: 'ended' });
    }
    for (let i = 0; i < left.length; ++i) {
      const level = Math.max(Math.abs(left[i]), Math.abs(right[i]));
      if (level > this.peak) this.peak = level;
    }
    this.framesToReport -= left.length;
    if (this.framesToReport <= 0) {
      this.port.postMessage({ kind: 'level', peak: this.peak });
      this.peak = 0;
      this.framesToReport += kReportFrames;
    }
    return true;
  }
}

registerProcessor('lopstrike-synth', LopstrikeSynth);
