// The page: one machine for the page's life, and the program run on it. The
// game starts when the page loads; once it has ended (Esc), a click or a tap
// starts it afresh, as launching it again would.
//
// The query chooses what runs: nothing, the game as a player starts it;
// `check`, the machine check in its place; `bench`, the benchmark's busy
// frame; `script=URL`, the game headless on that script (the same format as
// the desktop's --headless --script), its dump written to /dump.jsonl in the
// program's file system; `replay=URL`, the script played back on the canvas
// at its recorded pace; `autoplay`, the built-in player; `wait`, nothing
// until the caller runs lopstrikePage.run.
//
// The game records itself to /recording.txt, so that the end of a game can
// offer its recording as a file; a recording dropped on the page or chosen
// plays back as `replay=URL` does. Games and replays write their closing
// dump to /dump.jsonl. A player's page keeps the game for playing offline
// (service-worker.js); the check, bench, wait and script pages leave the
// browser's storage alone.
(function () {
  'use strict';
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const texts = {
    loading: 'Loading…',
    running: 'Click to start, Esc to quit.',
    ended: 'The game has ended. Click to start it again.',
    failed: 'The game could not be started in this browser.',
    replayed: 'The recording has ended. Click to play.',
    refused: 'That file is not a recording this game can play.',
    large: 'That file is too large to be a recording.',
    unreadable: 'That file cannot be read.',
  };
  const recordingPath = '/recording.txt';
  const replayPath = '/script.txt';
  const dumpPath = '/dump.jsonl';
  const query = new URLSearchParams(location.search);
  const forPlayer = !['check', 'bench', 'wait', 'script'].some((key) => query.has(key));
  const programs = {
    game: { script: 'lopstrike.js', factory: 'createLopstrike' },
    check: { script: 'machine-check.js', factory: 'createMachineCheck' },
    bench: { script: 'frame-bench.js', factory: 'createFrameBench' },
  };
  const chosen = query.has('check') ? programs.check : query.has('bench') ? programs.bench : programs.game;
  let ended = false;
  let sawGame = false;     // the program now running has started a game
  let complaint = '';      // the program's last line on standard error

  function say(what, more) { status.textContent = texts[what] + (more ? ' ' + more : ''); }

  // What the tests look at.
  const page = { machine: null, program: null, runs: 0, ended: false, exitCode: null, options: null };
  window.lopstrikePage = page;

  page.machine = LopstrikeWeb.createMachine({
    canvas,
    files: {
      fluidsynth: 'libfluidsynth-2.4.6.js',
      synthesizer: 'js-synthesizer.worklet.min.js',
      worklet: 'synth-worklet.js',
      soundfont: 'TimGM6mb.sf2',
    },
    onEnded: (code) => {
      ended = true;
      page.ended = true;
      page.exitCode = code;
      const replay = (page.options.args || []).includes('--replay');
      if (replay && code === 2) say('refused', complaint.replace(/^lopstrike: /, ''));
      else say(replay ? 'replayed' : 'ended');
      if (sawGame) offerRecording();
    },
    onScreen: (screen) => {
      if (screen === 1) {
        sawGame = true;
        recordings.withdraw();
      } else if (screen === 2) {
        // The statistics read no mouse: the pointer is given back at once,
        // so that the link can be clicked.
        machine.input.release();
        offerRecording();
      }
    },
  });
  const machine = page.machine;

  const recordings = LopstrikeRecordings.create({
    link: document.getElementById('save'),
    button: document.getElementById('open'),
    chooser: document.getElementById('recording'),
    play: (bytes) => run({ args: ['--replay', replayPath, '--dump', dumpPath], files: { [replayPath]: bytes } }),
    refuse: (what) => say(what),
  });
  LopstrikeFullScreen.attach(canvas, document.getElementById('fullscreen'));

  // The program's own recording, when it makes one.
  function offerRecording() {
    const args = page.options.args || [];
    const at = args.indexOf('--record');
    if (at >= 0 && page.program) recordings.offer(page.program, args[at + 1]);
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const element = document.createElement('script');
      element.src = src;
      element.onload = resolve;
      element.onerror = () => reject(new Error('cannot load ' + src));
      document.body.appendChild(element);
    });
  }
  const loaded = loadScript(chosen.script);

  // `options.args` are the program's command line; `options.files` maps
  // paths of its file system to their text or bytes (an array of numbers
  // too), written before it starts; `options.folder` is the folder it starts in.
  function run(options) {
    options = options || page.options || {};
    // First the program that runs, if one does, is ended (and heard of).
    const program = machine.beginProgram();
    page.options = options;
    ended = false;
    sawGame = false;
    complaint = '';
    page.ended = false;
    page.exitCode = null;
    recordings.withdraw();
    say('loading');
    const files = options.files || {};
    return loaded.then(() => window[chosen.factory]({
      machine, program,
      arguments: options.args || [],
      printErr: (text) => {
        complaint = text;
        console.error(text);
      },
      preRun: [(module) => {
        for (const [name, data] of Object.entries(files)) {
          module.FS.mkdirTree(name.replace(/\/[^/]*$/, '') || '/');
          module.FS.writeFile(name, Array.isArray(data) ? new Uint8Array(data) : data);
        }
        if (options.folder) {
          module.FS.mkdirTree(options.folder);
          module.FS.chdir(options.folder);
        }
      }],
    })).then((module) => {
      page.program = module;
      ++page.runs;
      if (!ended) say('running');
      machine.music.prefetch();
      return module;
    }, (error) => {
      say('failed');
      throw error;
    });
  }
  page.run = run;

  // The options the query gives, fetching a script it names.
  async function fromQuery() {
    const args = [];
    const files = {};
    for (const [key, flag] of [['script', '--headless'], ['replay', null]]) {
      if (!query.has(key)) continue;
      const response = await fetch(query.get(key));
      if (!response.ok) throw new Error(query.get(key) + ': ' + response.status);
      files[replayPath] = new Uint8Array(await response.arrayBuffer());
      if (flag) args.push(flag, '--script', replayPath, '--dump', dumpPath);
      else args.push('--replay', replayPath, '--dump', dumpPath);
    }
    if (!args.length) args.push('--record', recordingPath, '--dump', dumpPath);
    if (query.has('autoplay')) args.push('--autoplay');
    return { args, files };
  }

  // After a replay the game itself starts; after anything else, that again.
  function again() {
    if (!ended) return;
    const replay = (page.options.args || []).includes('--replay');
    run(replay ? { args: ['--record', recordingPath, '--dump', dumpPath] } : undefined);
  }
  canvas.addEventListener('click', again);
  canvas.addEventListener('touchend', again);
  if (query.has('wait')) {
    say('running');
  } else {
    page.started = fromQuery().then(run, (error) => {
      say('failed');
      throw error;
    });
  }

  if (forPlayer && 'serviceWorker' in navigator) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('service-worker.js')
        .catch((error) => console.warn('The game is not kept for offline play: ' + error.message));
    });
  }
})();
