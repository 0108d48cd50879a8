// Sound effects through Web Audio: one voice per slot, 8-bit unsigned mono
// samples heard at the slot's rate and volume. A play always starts from the
// beginning and cuts the slot's previous play. A sound counts as playing
// exactly while it is heard, measured on the audio clock; before the audio
// has started (the browser waits for a click) nothing is heard, so nothing
// plays.
var LopstrikeWeb = LopstrikeWeb || {};

// `master` scales every slot, as the desktop mixer's master volume does (1
// when not given).
LopstrikeWeb.createSounds = function (audio, master) {
  'use strict';
  const slots = new Map();
  const minBufferRate = 3000;     // what every browser's AudioBuffer accepts
  const maxBufferRate = 384000;
  const mixerSteps = 128;         // the desktop mixer's volume steps
  if (master === undefined) master = 1;

  // The sound lasts `length` samples (bytes.length when not given): those
  // past the bytes are silence, which is not stored.
  function create(id, bytes, length) {
    const samples = new Float32Array(bytes.length);
    for (let i = 0; i < bytes.length; ++i) samples[i] = (bytes[i] - 128) / 128;
    release(id);
    length = Math.max(length || 0, bytes.length);
    slots.set(id, { samples, length, rate: 11025, gain: 1, buffer: null, voice: null, endsAt: 0 });
    return true;
  }

  function release(id) {
    stop(id);
    slots.delete(id);
  }

  function setRate(id, rate) {
    const slot = slots.get(id);
    if (!slot || !(rate > 0)) return false;
    stop(id);  // as on the desktop, where the new rate means a new resampling
    slot.rate = rate;
    slot.buffer = null;
    return true;
  }

  // Attenuation in hundredths of a decibel, 0 (full) or below, in the
  // desktop mixer's steps.
  function setVolume(id, attenuation) {
    const slot = slots.get(id);
    if (!slot || attenuation > 0) return false;
    slot.gain = Math.round(Math.pow(10, attenuation / 2000) * mixerSteps) / mixerSteps;
    if (slot.voice) slot.voice.gain.gain.value = slot.gain * master;
    return true;
  }

  function bufferFor(context, slot) {
    if (slot.buffer) return slot.buffer;
    const rate = Math.min(maxBufferRate, Math.max(minBufferRate, slot.rate));
    const length = Math.max(1, slot.samples.length);
    const buffer = context.createBuffer(1, length, rate);
    buffer.copyToChannel(slot.samples, 0);
    slot.buffer = buffer;
    return buffer;
  }

  let starts = 0;  // plays asked for, heard or not, as the game counts its sound starts

  function play(id) {
    const slot = slots.get(id);
    if (!slot) return false;
    ++starts;
    stop(id);
    const context = audio.running();
    if (!context || slot.samples.length === 0) return true;
    const buffer = bufferFor(context, slot);
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.playbackRate.value = slot.rate / buffer.sampleRate;
    const gain = context.createGain();
    gain.gain.value = slot.gain * master;
    source.connect(gain).connect(context.destination);
    const voice = { source, gain };
    source.onended = () => { if (slot.voice === voice) slot.voice = null; };
    source.start();
    slot.voice = voice;
    slot.endsAt = context.currentTime + slot.length / slot.rate;
    return true;
  }

  function stop(id) {
    const slot = slots.get(id);
    if (!slot || !slot.voice) return;
    const { source, gain } = slot.voice;
    slot.voice = null;
    source.onended = null;
    try { source.stop(); } catch (e) { /* never started */ }
    source.disconnect();
    gain.disconnect();
  }

  // 1 while heard, 0 when stopped or ended, -1 for an empty slot.
  function status(id) {
    const slot = slots.get(id);
    if (!slot) return -1;
    if (!slot.voice) return 0;
    const context = audio.running();
    if (!context || context.currentTime >= slot.endsAt) return 0;
    return 1;
  }

  function reset() {
    starts = 0;
    for (const id of Array.from(slots.keys())) release(id);
  }

  return { create, release, setRate, setVolume, play, stop, status, reset, starts: () => starts };
};
