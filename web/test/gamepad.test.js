// The game with a gamepad in Debian's headless chromium: the test's own pad,
// in the browser's standard mapping, stands in for navigator.getGamepads
// before the page's scripts run. Start on the title starts a game; the left
// stick aims (nothing in the dead zone, speed growing with the push, the
// crosshair's clamps); the triggers and A/B fire; a pad pulled out or
// plugged in is dropped or taken; Back ends the program only when held for
// a second; the recording of a game played with the pad replays on the
// desktop (build/lopstrike) where the page's game ended.
'use strict';
const assert = require('assert/strict');
const path = require('path');
const { describe, it, before, after } = require('node:test');
const { startBrowser, watch, sleep, gameState, waitForGame, framesRun, waitForFrame } = require('./browser.js');
const { replayNative } = require('./native.js');

const buildFolder = process.env.LOPSTRIKE_WEB_BUILD || path.join(__dirname, '../../build-web');
const limit = { timeout: 120000 };
const Title = 0, Playing = 1;
// The standard mapping's buttons.
const A = 0, B = 1, LT = 6, RT = 7, Back = 8, Start = 9;

// Runs in the page before its scripts: one pad, plugged in, at rest.
function installPad() {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
  const pad = { id: 'Test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
                axes: [0, 0, 0, 0], buttons };
  window.testPad = {
    plugged: true,
    stick(x, y) { pad.axes[0] = x; pad.axes[1] = y; },
    button(i, down) { buttons[i].pressed = down; buttons[i].value = down ? 1 : 0; },
  };
  Object.defineProperty(navigator, 'getGamepads', {
    configurable: true,
    value: () => [window.testPad.plugged ? pad : null, null, null, null],
  });
}

// The pad changed between two frames (`what` of stick, button, plug), with
// the frame count and the game's crosshair as they stand then.
function onPad(page, what, ...args) {
  return page.evaluate((w, a) => {
    const pad = window.testPad;
    if (w === 'stick') pad.stick(a[0], a[1]);
    else if (w === 'button') pad.button(a[0], a[1]);
    else pad.plugged = a[0];
    const s = JSON.parse(lopstrikePage.program.UTF8ToString(lopstrikePage.program._web_game_state()));
    return { frame: lopstrikePage.machine.program().frames.counts.run, x: s.crosshairX, y: s.crosshairY,
             progress: s.progress };
  }, what, args);
}
const stick = (page, x, y) => onPad(page, 'stick', x, y);
const button = (page, i, down) => onPad(page, 'button', i, down);
const plug = (page, plugged) => onPad(page, 'plug', plugged);

function pageFile(page, name) {
  return page.evaluate((n) => lopstrikePage.program.FS.readFile(n, { encoding: 'utf8' }), name);
}

describe('the game with a gamepad', () => {
  let session;
  before(async () => { session = await startBrowser(buildFolder); });
  after(async () => { if (session) await session.close(); });

  async function withPad(body) {
    const context = await session.browser.createBrowserContext();
    const page = await context.newPage();
    try {
      await page.evaluateOnNewDocument(installPad);
      const problems = watch(page);
      await page.setViewport({ width: 1024, height: 768 });
      await page.goto(session.origin + '/', { waitUntil: 'load', timeout: 20000 });
      await waitForGame(page, (s) => s.progress.state === Title, 'the title');
      await body(page);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  }

  async function startAGame(page) {
    await button(page, Start, true);
    await waitForGame(page, (s) => s.progress.state === Playing, 'a game started with Start');
    await button(page, Start, false);
  }

  // The stick held at (x, y) for at least `frames` frames: the frames it was
  // held and how far the crosshair went meanwhile.
  async function hold(page, x, y, frames) {
    const from = await stick(page, x, y);
    await waitForFrame(page, from.frame + frames);
    const to = await stick(page, 0, 0);
    return { frames: to.frame - from.frame, dx: to.x - from.x, dy: to.y - from.y, x: to.x, y: to.y };
  }

  it('starts with Start, aims with the stick as far as it is pushed, fires with each button; ' +
     'the desktop replays the game', limit, () => withPad(async (page) => {
    await sleep(300);
    assert.equal((await gameState(page)).progress.state, Title, 'nothing pressed');
    await startAGame(page);
    const s = await gameState(page);
    assert.deepEqual([s.crosshairX, s.crosshairY], [320, 240]);

    let m = await hold(page, 0.2, -0.1, 10);
    assert.deepEqual([m.dx, m.dy], [0, 0], 'inside the dead zone');
    m = await hold(page, 1, 0, 4);
    assert.equal(m.dx, 18 * m.frames, 'full push: 18 pixels a frame');
    assert.equal(m.dy, 0);
    m = await hold(page, 0, 0.6221, 8);  // half way past the dead zone
    assert.ok(Math.abs(m.dy - 4.5 * m.frames) <= 1, JSON.stringify(m));
    m = await hold(page, 1, 1, 60);  // 12.7 pixels a frame on each axis
    assert.deepEqual([m.x, m.y], [624, 455], 'the bottom right corner');
    m = await hold(page, -1, -1, 60);
    assert.deepEqual([m.x, m.y], [16, 0], 'the top left corner');

    // Fired with each, past the half second after the start.
    for (const [which, what] of [[A, 'A'], [RT, 'the right trigger']]) {
      const fired = (await button(page, which, true)).progress.shotsFired;
      await waitForGame(page, (g) => g.progress.shotsFired >= fired + 2, 'the machine gun from ' + what);
      await button(page, which, false);
    }
    for (const [which, what] of [[B, 'B'], [LT, 'the left trigger']]) {
      const shells = (await button(page, which, true)).progress.shells;
      await waitForGame(page, (g) => g.progress.shells === shells - 1, 'the shotgun from ' + what);
      await button(page, which, false);
      await sleep(100);
    }
    await hold(page, 0.5, 0.7, 10);

    await page.keyboard.press('Escape');
    await page.waitForFunction(() => lopstrikePage.ended, { timeout: 5000 });
    const recording = await pageFile(page, '/recording.txt');
    const dump = (await pageFile(page, '/dump.jsonl')).trim();
    assert.equal(JSON.parse(dump).progress.shells, 3);
    assert.equal(replayNative(recording).closing, dump, 'the desktop\'s replay ends where the page\'s game did');
  }));

  it('drops a pad pulled out while pushed and takes one plugged in while the game runs', limit, () =>
    withPad(async (page) => {
      await startAGame(page);
      const pushed = await stick(page, 1, 0);
      await waitForFrame(page, pushed.frame + 2);
      const out = await plug(page, false);
      assert.ok(out.x > 320);
      await waitForFrame(page, out.frame + 5);
      const still = await gameState(page);
      assert.equal(still.crosshairX, out.x, 'gone, it moves nothing');
      const back = await plug(page, true);
      await waitForFrame(page, back.frame + 3);
      assert.ok((await gameState(page)).crosshairX > back.x, 'plugged in again, it aims again');
    }));

  it('ends the program when Back is held for a second, never on a shorter press', limit, () =>
    withPad(async (page) => {
      for (let press = 0; press < 2; ++press) {
        await button(page, Back, true);
        await sleep(700);
        const up = await button(page, Back, false);
        await waitForFrame(page, up.frame + 3);
        assert.equal(await page.evaluate(() => !!lopstrikePage.ended), false, 'press ' + press);
      }
      const down = Date.now();
      await button(page, Back, true);
      await page.waitForFunction(() => lopstrikePage.ended, { timeout: 5000, polling: 10 });
      assert.ok(Date.now() - down >= 950, 'after ' + (Date.now() - down) + ' ms');
      assert.equal(await page.evaluate(() => lopstrikePage.exitCode), 0);
    }));
});
