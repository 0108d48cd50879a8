// The page: one machine for the page's life, and the program run on it. The
// program starts when the page loads; once it has ended (Esc), a click
// starts it afresh, as launching it again would.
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
  let ended = false;

  function say(what) { status.textContent = texts[what]; }

  const machine = LopstrikeWeb.createMachine({
    canvas,
    files: {
      fluidsynth: 'libfluidsynth-2.4.6.js',
      synthesizer: 'js-synthesizer.worklet.min.js',
      worklet: 'synth-worklet.js',
      soundfont: 'TimGM6mb.sf2',
    },
    onEnded: () => {
      ended = true;
      say('ended');
    },
  });

  // What the tests look at.
  const page = { machine, program: null, runs: 0 };
  window.lopstrikePage = page;

  function run() {
    ended = false;
    say('loading');
    const program = machine.beginProgram();
    return createLopstrike({ machine, program }).then((module) => {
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

  canvas.addEventListener('click', () => { if (ended) run(); });
  page.started = run();
})();
