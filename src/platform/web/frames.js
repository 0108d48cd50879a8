// The program's clock and its frames. The clock counts whole milliseconds
// from the program's start and wraps at 2^32 like the desktop's. Frames follow
// the browser's display frames, but one that comes less than 15 ms after the
// previous frame began is skipped, so no screen makes the game run faster
// than 66.7 frames a second.
var LopstrikeWeb = LopstrikeWeb || {};

LopstrikeWeb.frameFloorMs = 15;

LopstrikeWeb.createClock = function (now) {
  'use strict';
  now = now || (() => performance.now());
  const origin = now();
  return () => Math.floor(now() - origin) >>> 0;
};

// `clock` gives the program's milliseconds, `schedule` asks for the next
// display frame (requestAnimationFrame unless a test gives its own).
LopstrikeWeb.createFrames = function (clock, schedule) {
  'use strict';
  schedule = schedule || ((f) => requestAnimationFrame(f));
  let pass = null;
  let lastStart = 0;
  let started = false;
  let waiting = false;  // a display frame is asked for
  const counts = { run: 0, skipped: 0 };
  const spent = { passMs: 0 };  // in the program's passes, presenting included, for the benchmark

  function ask() {
    if (waiting) return;
    waiting = true;
    schedule(onDisplayFrame);
  }

  function onDisplayFrame() {
    waiting = false;
    if (!pass) return;
    ask();
    const now = clock();
    if (started && ((now - lastStart) >>> 0) < LopstrikeWeb.frameFloorMs) {
      ++counts.skipped;
      return;
    }
    started = true;
    lastStart = now;
    ++counts.run;
    const began = performance.now();
    pass();
    spent.passMs += performance.now() - began;
  }

  function start(f) {
    pass = f;
    ask();
  }

  function stop() { pass = null; started = false; }

  return { start, stop, counts, spent, isRunning: () => pass !== null };
};
