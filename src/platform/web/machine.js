// The browser's machine for one page: the screen, the mouse, gamepads and Esc, the
// frames, the sound effects, the songs and the stored files. It outlives the
// programs run in the page; each program gets its own clock and frames from
// beginProgram and gives them back with endProgram.
var LopstrikeWeb = LopstrikeWeb || {};

// `options.canvas` is the game's canvas; `options.files` names the
// synthesizer's scripts and the soundfont (see createMusic); `options.onEnded`
// hears of a program's end and `options.onScreen` of each screen the game
// shows (0 the title, 1 a game, 2 the statistics after it).
LopstrikeWeb.createMachine = function (options) {
  'use strict';
  const canvas = options.canvas;
  const display = LopstrikeWeb.createDisplay(canvas);
  const input = LopstrikeWeb.createInput(canvas);
  const gamepads = LopstrikeWeb.createGamepads();
  const storage = LopstrikeWeb.createStorage();
  const music = LopstrikeWeb.createMusic(options.files);
  let context = null;
  const audio = {
    running: () => (context && context.state === 'running' ? context : null),
    context: () => context,
  };
  // The effects 10 dB down (40 of the mixer's 128 steps), as on the desktop,
  // so that many at once stay under full scale over the music.
  const sounds = LopstrikeWeb.createSounds(audio, 40 / 128);
  let program = null;

  // Browsers start audio only from a user's gesture: the first press on the
  // canvas (or the end of a touch, which is the gesture browsers take)
  // starts it, a later one resumes it if the browser suspended it.
  function startAudio() {
    try {
      if (!context) {
        context = new AudioContext({ latencyHint: 'interactive' });
        music.start(context);
      } else if (context.state === 'suspended') {
        context.resume().catch(() => {});
      }
    } catch (e) {
      console.warn('No sound: ' + e.message);
    }
  }
  canvas.addEventListener('mousedown', startAudio);
  canvas.addEventListener('touchend', startAudio);

  function beginProgram() {
    if (program) endProgram(0);
    input.reset();
    const clock = LopstrikeWeb.createClock();
    program = { clock, frames: LopstrikeWeb.createFrames(clock) };
    return program;
  }

  function endProgram(code) {
    if (!program) return;
    program.frames.stop();
    program = null;
    sounds.reset();
    music.stop();
    input.release();
    if (options.onEnded) options.onEnded(code);
  }

  // The program waits until the box is closed, as on the desktop.
  function showMessage(caption, text) {
    window.alert(caption + '\n\n' + text);
  }

  function gameScreen(state) {
    if (options.onScreen) options.onScreen(state);
  }

  return {
    canvas, display, input, gamepads, storage, music, sounds, audio,
    beginProgram, endProgram, showMessage, gameScreen,
    program: () => program,
  };
};
