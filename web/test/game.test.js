// The game itself in Debian's headless chromium, beside the desktop build
// (build/lopstrike, or LOPSTRIKE_NATIVE_BUILD's): the recorded sessions run
// headless in the page give the desktop's dumps and screenshots byte for
// byte; the canvas shows the desktop's screenshots pixel for pixel; a real
// click starts a game with the pointer locked and the audio running; Esc ends
// it and a click starts it afresh; the high score outlives a reload.
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { describe, it, before, after } = require('node:test');
const { startBrowser, openPage, clickCanvas, sleep, focusLosses, gameState, waitForGame, Title, Playing } =
  require('./browser.js');
const { runNative } = require('./native.js');

const root = path.join(__dirname, '../..');
const buildFolder = process.env.LOPSTRIKE_WEB_BUILD || path.join(root, 'build-web');
const sessions = path.join(root, 'tests/fixtures/sessions');
const limit = { timeout: 180000 };

// A recorded session with its added checks, a dump every `every` frames,
// and (when given) its last frame.
function sessionScript(name, { every = 0, last = 0 } = {}) {
  let text = fs.readFileSync(path.join(sessions, name, 'recording.txt'), 'utf8');
  const frames = Number(/^frames (\d+)$/m.exec(text)[1]);
  if (last) text = text.replace(/^frames \d+$/m, 'frames ' + last);
  text += fs.readFileSync(path.join(sessions, name, 'checks.txt'), 'utf8');
  for (let f = every; every && f <= (last || frames); f += every) text += 'at ' + f + ' dump\n';
  return text;
}

// Runs the game in `page` (opened on ?wait) with `args`, `script` written to
// /script.txt first, until it ends.
async function runInPage(page, args, script) {
  await page.evaluate((a, text) => lopstrikePage.run({ args: a, files: { '/script.txt': text } }), args, script);
  await page.waitForFunction(() => lopstrikePage.ended, { timeout: 150000, polling: 50 });
  return page.evaluate(() => lopstrikePage.exitCode);
}

const headlessArgs = ['--headless', '--script', '/script.txt', '--dump', '/dump.jsonl'];

// What a headless run left in the page's file system.
function pageOutputs(page) {
  return page.evaluate(() => {
    const fs = lopstrikePage.program.FS;
    const shots = {};
    for (const name of fs.readdir('/').filter((n) => /^shot-.*\.bmp$/.test(n)).sort()) {
      let text = '';
      for (const b of fs.readFile('/' + name)) text += String.fromCharCode(b);
      shots[name] = btoa(text);
    }
    return { dump: fs.readFile('/dump.jsonl', { encoding: 'utf8' }), shots };
  }).then((o) => {
    for (const name of Object.keys(o.shots)) o.shots[name] = Buffer.from(o.shots[name], 'base64');
    return o;
  });
}

// A BMP file of a w x h picture of many colours, in the given layout: `bits`
// a pixel (a palette of `colors` for 8 and fewer), rows top-down or bottom-up,
// the old OS/2 header or the common one.
function makeBmp({ w, h, bits, topDown = false, os2 = false, colors = 0 }) {
  const paletteSize = bits <= 8 ? (colors || 1 << bits) : 0;
  const entry = os2 ? 3 : 4;
  const header = os2 ? 12 : 40;
  const stride = Math.ceil(w * bits / 32) * 4;
  const at = 14 + header + paletteSize * entry;
  const b = Buffer.alloc(at + stride * h);
  b.write('BM', 0);
  b.writeUInt32LE(b.length, 2);
  b.writeUInt32LE(at, 10);
  b.writeUInt32LE(header, 14);
  if (os2) {
    b.writeUInt16LE(w, 18);
    b.writeUInt16LE(h, 20);
    b.writeUInt16LE(1, 22);
    b.writeUInt16LE(bits, 24);
  } else {
    b.writeInt32LE(w, 18);
    b.writeInt32LE(topDown ? -h : h, 22);
    b.writeUInt16LE(1, 26);
    b.writeUInt16LE(bits, 28);
    b.writeUInt32LE(stride * h, 34);
    b.writeUInt32LE(colors, 46);
  }
  for (let i = 0; i < paletteSize; ++i) {
    b[14 + header + i * entry] = (i * 53 + 7) & 255;       // blue
    b[14 + header + i * entry + 1] = (i * 91 + 30) & 255;  // green
    b[14 + header + i * entry + 2] = (i * 29 + 200) & 255; // red
  }
  for (let y = 0; y < h; ++y) {
    const row = at + (topDown ? y : h - 1 - y) * stride;
    for (let x = 0; x < w; ++x) {
      const r = (x * 7 + y) & 255, g = (x * 3 + y * 5) & 255, bl = (x ^ (y * 2)) & 255;
      if (bits <= 8) {
        const index = (x + y * 3) % paletteSize;
        const bit = x * bits;
        b[row + (bit >> 3)] |= index << (8 - bits - (bit & 7));
      } else if (bits === 16) {
        b.writeUInt16LE((r >> 3) << 10 | (g >> 3) << 5 | bl >> 3, row + 2 * x);
      } else {
        const p = row + x * bits / 8;
        [b[p], b[p + 1], b[p + 2]] = [bl, g, r];
        if (bits === 32) b[p + 3] = 255;
      }
    }
  }
  return b;
}

// A 24-bit bottom-up BMP as RGB rows top to bottom.
function bmpPixels(bytes) {
  const width = bytes.readInt32LE(18);
  const height = bytes.readInt32LE(22);
  const at = bytes.readUInt32LE(10);
  const stride = (width * 3 + 3) & ~3;
  const rgb = new Uint8Array(width * height * 3);
  for (let y = 0; y < height; ++y) {
    const row = at + (height - 1 - y) * stride;
    for (let x = 0; x < width; ++x) {
      const i = 3 * (y * width + x);
      rgb[i] = bytes[row + 3 * x + 2];
      rgb[i + 1] = bytes[row + 3 * x + 1];
      rgb[i + 2] = bytes[row + 3 * x];
    }
  }
  return { width, height, rgb };
}

// The canvas's pixels as RGB.
async function canvasPixels(page) {
  const shown = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 4) text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    return { width: c.width, height: c.height, rgb: btoa(text) };
  });
  return { width: shown.width, height: shown.height, rgb: new Uint8Array(Buffer.from(shown.rgb, 'base64')) };
}

function assertSamePicture(got, want, what) {
  assert.deepEqual([got.width, got.height], [want.width, want.height], what);
  let wrong = 0;
  let first = -1;
  for (let i = 0; i < want.rgb.length; i += 3) {
    if (got.rgb[i] !== want.rgb[i] || got.rgb[i + 1] !== want.rgb[i + 1] || got.rgb[i + 2] !== want.rgb[i + 2]) {
      if (first < 0) first = i / 3;
      ++wrong;
    }
  }
  assert.equal(wrong, 0, what + ': ' + wrong + ' pixels differ, the first at ' +
               (first % want.width) + ',' + Math.floor(first / want.width));
}

describe('the game in the browser', () => {
  let session;
  before(async () => { session = await startBrowser(buildFolder); });
  after(async () => { if (session) await session.close(); });

  async function onPage(query, body, extra) {
    const opened = await openPage(session, query, extra);
    try {
      await body(opened.page);
      assert.deepEqual(opened.problems, []);
    } finally {
      await opened.close();
    }
  }

  // Shotgun, crate and Esc by hand; the built-in player through a landing,
  // GameOver and back; the tick count wrapping; a 5-5-5 back buffer.
  for (const name of ['by-hand', 'autoplay', 'tick-wrap', 'rgb555']) {
    it('runs the recorded session ' + name + ' headless with the desktop\'s dump and screenshots, byte for byte',
       limit, () => onPage('?wait', async (page) => {
         const script = sessionScript(name, { every: 100 });
         const native = runNative(script);
         assert.equal(await runInPage(page, headlessArgs, script), 0);
         const browser = await pageOutputs(page);
         const a = browser.dump.split('\n');
         const b = native.dump.split('\n');
         assert.ok(b.length > 10, 'the desktop dumped ' + b.length + ' lines');
         const differ = a.findIndex((line, i) => line !== b[i]);
         assert.equal(differ, -1, 'first difference at line ' + (differ + 1) + ': browser ' +
                      (a[differ] || '').slice(0, 200) + ', desktop ' + (b[differ] || '').slice(0, 200));
         assert.equal(a.length, b.length);
         assert.deepEqual(Object.keys(browser.shots), Object.keys(native.shots));
         assert.ok(Object.keys(native.shots).length >= 2);
         for (const shot of Object.keys(native.shots))
           assert.ok(browser.shots[shot].equals(native.shots[shot]), name + ' ' + shot);
       }));
  }

  it('runs the script the page\'s query names headless, its dump in the page\'s file system', limit, () => {
    const script = 'seed 3\nat 2 buttons L\nat 3 buttons -\nat 1 dump\nat 40 dump\nframes 60\n';
    return onPage('?script=scripts/start.txt', async (page) => {
      await page.waitForFunction(() => lopstrikePage.ended, { timeout: 30000, polling: 50 });
      assert.equal(await page.evaluate(() => lopstrikePage.exitCode), 0);
      const dump = (await pageOutputs(page)).dump;
      assert.equal(dump, runNative(script).dump);
      assert.equal(JSON.parse(dump.split('\n')[1]).progress.state, Playing);
    }, { '/scripts/start.txt': script });
  });

  it('reads title pictures of every layout as the desktop does: the title frame\'s screenshot byte for byte',
     limit, () => onPage('?wait', async (page) => {
       const layouts = [
         { bits: 24 }, { bits: 24, topDown: true }, { bits: 32 }, { bits: 16 }, { bits: 8 },
         { bits: 8, colors: 20 }, { bits: 4 }, { bits: 1 }, { bits: 24, os2: true }, { bits: 8, os2: true },
       ];
       const script = 'frames 1\nat 1 shot shot-1.bmp\n';
       // The title without its picture (an empty file reads as none).
       const bare = runNative(script, { 'gfx/gfx000.dat': Buffer.alloc(0) }).shots['shot-1.bmp'];
       for (const layout of layouts) {
         const what = JSON.stringify(layout);
         const picture = makeBmp(Object.assign({ w: 161, h: 121 }, layout));
         const native = runNative(script, { 'gfx/gfx000.dat': picture });
         assert.equal(await page.evaluate((bytes, text) => lopstrikePage.run({
           args: ['--headless', '--script', '/script.txt'], folder: '/title',
           files: { '/title/gfx/gfx000.dat': bytes, '/script.txt': text },
         }).then(() => new Promise((resolve) => {
           const wait = () => (lopstrikePage.ended ? resolve(lopstrikePage.exitCode) : setTimeout(wait, 20));
           wait();
         })), Array.from(picture), script), 0, what);
         const shot = Buffer.from(await page.evaluate(() => {
           let text = '';
           for (const b of lopstrikePage.program.FS.readFile('/title/shot-1.bmp')) text += String.fromCharCode(b);
           return btoa(text);
         }), 'base64');
         assert.ok(shot.equals(native.shots['shot-1.bmp']), what);
         assert.ok(!shot.equals(bare), what + ': the picture shows');
       }
     }));

  // Played back on the canvas at its pace, through the page's own present.
  for (const [name, last] of [['autoplay', 1], ['by-hand', 421]]) {
    it('shows frame ' + last + ' of ' + name + ' on the canvas pixel for pixel as the desktop\'s screenshot',
       limit, () => onPage('?wait', async (page) => {
         const script = sessionScript(name, { last }).replace(/^at \d+ (dump|shot .*)$/mg, '') +
                        'at ' + last + ' shot shot-' + last + '.bmp\n';
         const native = runNative(script);
         assert.equal(await runInPage(page, ['--replay', '/script.txt'], script), 0);
         const shown = await canvasPixels(page);
         assertSamePicture(shown, bmpPixels(native.shots['shot-' + last + '.bmp']), name + ' frame ' + last);
       }));
  }

  // A 5-6-5 back buffer and a 5-5-5 one, each widened as the screenshots are.
  for (const [name, last] of [['autoplay', 3000], ['rgb555', 1200]]) {
    it('shows a headless run\'s last frame on the canvas as the desktop\'s screenshot of it: ' + name, limit, () =>
      onPage('?wait', async (page) => {
        const script = sessionScript(name, { last }).replace(/^at \d+ (dump|shot .*)$/mg, '') +
                       'at ' + last + ' shot shot-' + last + '.bmp\n';
        const native = runNative(script);
        assert.equal(await runInPage(page, headlessArgs, script), 0);
        assertSamePicture(await canvasPixels(page), bmpPixels(native.shots['shot-' + last + '.bmp']),
                          name + ' frame ' + last);
      }));
  }

  it('draws the benchmark\'s busy frames on WebAssembly\'s 128-bit path pixel for pixel as on the plain one',
     limit, () => onPage('?bench', async (page) => {
       const result = await page.evaluate(async () => {
         await lopstrikePage.started;
         const m = lopstrikePage.program;
         return { started: m._bench_start(), fastest: m._bench_fastest_path(), differ: m._bench_paths_differ() };
       });
       assert.deepEqual(result, { started: 1, fastest: 1, differ: 0 });
     }));

  it('starts a game on a real click with the pointer locked and the audio running, counting each sound start',
     limit, () => onPage('', async (page) => {
       let s = await waitForGame(page, (x) => x.progress.state === Title, 'the title');
       await sleep(300);
       await clickCanvas(page);
       s = await waitForGame(page, (x) => x.progress.state === Playing, 'a game');
       await page.waitForFunction(() => lopstrikePage.machine.input.isLocked() &&
                                        lopstrikePage.machine.audio.context().state === 'running', { timeout: 5000 });
       const box = await (await page.$('#screen')).boundingBox();
       await page.mouse.down({ button: 'left' });
       await page.mouse.move(box.x + box.width / 2 + 40, box.y + box.height / 2 - 30, { steps: 5 });
       await sleep(600);
       await page.mouse.up({ button: 'left' });
       await sleep(200);
       s = await gameState(page);
       assert.ok(s.progress.shotsFired > 0, JSON.stringify(s.progress));
       // Each shot starts the machine gun's sound once, as on the desktop.
       assert.equal(s.soundStarts[0], s.progress.shotsFired);
       const starts = s.soundStarts.reduce((a, b) => a + b, 0);
       assert.equal(await page.evaluate(() => lopstrikePage.machine.sounds.starts()), starts);
       assert.ok(s.crosshairX > 320 && s.crosshairY < 240, 'the crosshair followed: ' + [s.crosshairX, s.crosshairY]);
     }));

  it('lets go of the mouse when the page loses focus or is hidden, and the game reads no movement', limit, async () => {
    for (const [way, letGo] of Object.entries(focusLosses)) {
      await onPage('', async (page) => {
        await waitForGame(page, (x) => x.progress.state === Title, 'the title');
        await clickCanvas(page);
        await waitForGame(page, (x) => x.progress.state === Playing, 'a game');
        await page.waitForFunction(() => lopstrikePage.machine.input.isLocked(), { timeout: 5000 });
        await page.evaluate(letGo);
        await page.waitForFunction(() => !lopstrikePage.machine.input.isLocked(), { timeout: 5000 });
        const before = await gameState(page);
        const box = await (await page.$('#screen')).boundingBox();
        await page.mouse.move(box.x + 20, box.y + 20, { steps: 4 });
        await sleep(200);
        const after = await gameState(page);
        assert.deepEqual([after.crosshairX, after.crosshairY], [before.crosshairX, before.crosshairY], way);
        assert.equal(after.progress.state, Playing, way + ': the game plays on');
        assert.equal(await page.evaluate(() => lopstrikePage.ended), false, way);
      });
    }
  });

  it('ends on Esc, says so, and a click starts the game afresh on its title', limit, () =>
    onPage('', async (page) => {
      await waitForGame(page, (x) => x.progress.state === Title, 'the title');
      await clickCanvas(page);
      await waitForGame(page, (x) => x.progress.state === Playing, 'a game');
      await page.waitForFunction(() => lopstrikePage.machine.input.isLocked(), { timeout: 5000 });
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => lopstrikePage.ended, { timeout: 5000 });
      assert.equal(await page.evaluate(() => lopstrikePage.exitCode), 0);
      assert.equal(await page.evaluate(() => lopstrikePage.machine.input.isLocked()), false);
      assert.equal(await page.$eval('#status', (e) => e.textContent), 'The game has ended. Click to start it again.');
      await clickCanvas(page);
      await page.waitForFunction(() => lopstrikePage.runs === 2 && !lopstrikePage.ended, { timeout: 10000 });
      const s = await waitForGame(page, (x) => x.progress.state === Title, 'the fresh title');
      assert.equal(s.progress.bodyCount, 0);
      assert.equal(await page.$eval('#status', (e) => e.textContent), 'Click to start, Esc to quit.');
    }));

  it('keeps the best body count in local storage: a score reached in one page load is the top score after a reload',
     limit, () => onPage('?wait', async (page) => {
       // The session by hand reaches 11 and goes back to the title, which saves it.
       assert.equal(await runInPage(page, headlessArgs, sessionScript('by-hand')), 0);
       assert.equal(await page.evaluate(() => localStorage.getItem('lopstrike:hiscore.dat')), '0b000000');
       await page.reload({ waitUntil: 'load' });
       assert.equal(await runInPage(page, headlessArgs, 'frames 1\nat 1 dump\n'), 0);
       const first = JSON.parse((await pageOutputs(page)).dump.split('\n')[0]);
       assert.equal(first.progress.topBodyCount, 11);
       assert.equal(first.progress.bodyCount, 0);
     }));
});
