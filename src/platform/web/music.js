// Songs: FluidSynth in an audio worklet (synth-worklet.js) with the General
// MIDI soundfont served beside the page. Commands given before the synthesizer
// is up wait for it; a song started meanwhile starts once it is.
var LopstrikeWeb = LopstrikeWeb || {};

// Opens the synthesizer on any audio context, live or offline. `files` names
// the FluidSynth build, js-synthesizer's worklet build and our processor;
// `soundfont` is the soundfont's bytes, or a promise of them.
LopstrikeWeb.openSynth = async function (context, files, soundfont) {
  'use strict';
  for (const script of [files.fluidsynth, files.synthesizer, files.worklet])
    await context.audioWorklet.addModule(script);
  const node = new AudioWorkletNode(context, 'lopstrike-synth',
    { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
  node.connect(context.destination);

  const waiting = new Map();
  let nextId = 1;
  const synth = { node, peak: 0, loudest: 0, ended: 0 };
  node.port.onmessage = (e) => {
    const m = e.data;
    if (m.kind === 'level') {
      synth.peak = m.peak;
      synth.loudest = Math.max(synth.loudest, m.peak);
    } else if (m.kind === 'ended') {
      ++synth.ended;
    } else if (waiting.has(m.id)) {
      const { resolve, reject } = waiting.get(m.id);
      waiting.delete(m.id);
      if (m.kind === 'done') resolve(m);
      else reject(new Error(m.reason));
    }
  };
  // Resolves once the worklet has carried the command out.
  synth.command = (command, transfer) => new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, { resolve, reject });
    node.port.postMessage(Object.assign({ id }, command), transfer || []);
  });

  const bytes = await soundfont;
  await synth.command({ kind: 'soundfont', bytes }, [bytes]);
  return synth;
};

LopstrikeWeb.fetchBytes = async function (url) {
  'use strict';
  const response = await fetch(url);
  if (!response.ok) throw new Error(url + ': ' + response.status);
  return response.arrayBuffer();
};

// The game's music player side: one song at a time on the live context.
LopstrikeWeb.createMusic = function (files) {
  'use strict';
  let fontBytes = null;  // a promise, asked for once
  let synth = null;
  let opening = null;
  let failed = false;
  let wanted = null;     // the song to play once the synthesizer is up

  function prefetch() {
    if (!fontBytes) fontBytes = LopstrikeWeb.fetchBytes(files.soundfont);
    fontBytes.catch(() => {});  // reported when the synthesizer opens
    return fontBytes;
  }

  function start(context) {
    if (opening) return opening;
    opening = LopstrikeWeb.openSynth(context, files, prefetch())
      .then((s) => {
        synth = s;
        if (wanted) synth.command(wanted.command, wanted.transfer).catch(() => {});
        wanted = null;
        return s;
      }, (error) => {
        failed = true;
        console.warn('Songs are silent: ' + error.message);
        return null;
      });
    return opening;
  }

  function give(command, transfer) {
    if (synth) synth.command(command, transfer).catch(() => {});
    else wanted = command.kind === 'stop' ? null : { command, transfer };
  }

  // `bytes` is a Standard MIDI File; it plays `plays` times in a row.
  function playFile(bytes, plays) {
    const copy = bytes.slice().buffer;
    give({ kind: 'smf', bytes: copy, plays }, [copy]);
  }

  // `messages[i]` (status | data1 << 8 | data2 << 16) is due `times[i]`
  // milliseconds after the song's start; the song lasts `length` ms.
  function playEvents(messages, times, length, plays) {
    give({ kind: 'events', messages: messages.slice(), times: times.slice(), length, plays });
  }

  function stop() { give({ kind: 'stop' }); }

  return {
    prefetch, start, playFile, playEvents, stop,
    ready: () => synth !== null,
    failed: () => failed,
    synth: () => synth,
  };
};
