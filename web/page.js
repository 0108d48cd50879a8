// The page: one machine for the page's life, and the program run on it. The
// game starts when the page loads; once it has ended (Esc), a click starts it
// afresh, as launching it again would.
//
// The query chooses what runs: nothing, the game as a player starts it;
// `check`, the machine check in its place; `bench`, the benchmark's busy
// frame; `script=URL`, the game headless on that script (the same format as
// the desktop's --headless --script), its dump written to /dump.jsonl in the
// program's file system; `replay=URL`, the script played back on the canvas
// at its recorded pace; `autoplay`, the built-in player; `wait`, nothing
// until the caller runs lopstrikePage.run.
(function () {
  'use strict';
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const texts = {
    loading: 'Loading…',
    running: 'Click to start, Esc to quit.',
    ended: 'The game has ended. Click to start it again.',
    failed: 'The game could not be started in this browser.',
  };
  const query = new URLSearchParams(location.search);
  const programs = {
    game: { script: 'lopstrike.js', factory: 'createLopstrike' },
    check: { script: 'machine-check.js', factory: 'createMachineCheck' },
    bench: { script: 'frame-bench.js', factory: 'createFrameBench' },
  };
  const chosen = query.has('check') ? programs.check : query.has('bench') ? programs.bench : programs.game;
  let ended = false;

  function say(what) { status.textContent = texts[what]; }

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
      say('ended');
    },
  });
  const machine = page.machine;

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
    page.options = options;
    ended = false;
    page.ended = false;
    page.exitCode = null;
    say('loading');
    const program = machine.beginProgram();
    const files = options.files || {};
    return loaded.then(() => window[chosen.factory]({
      machine, program,
      arguments: options.args || [],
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
      files['/script.txt'] = new Uint8Array(await response.arrayBuffer());
      if (flag) args.push(flag, '--script', '/script.txt', '--dump', '/dump.jsonl');
      else args.push('--replay', '/script.txt');
    }
    if (query.has('autoplay')) args.push('--autoplay');
    return { args, files };
  }

  canvas.addEventListener('click', () => { if (ended) run(); });
  if (query.has('wait')) {
    say('running');
  } else {
    page.started = fromQuery().then(run, (error) => {
      say('failed');
      throw error;
    });
  }
})();
