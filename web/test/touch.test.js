// The game by touch in Debian's headless chromium, on a phone's and a
// tablet's profile held either way, with fingers sent through the DevTools
// protocol: the page fits and nothing on it scrolls or zooms; a tap on the
// title starts a game; the crosshair goes under the finger within one frame
// and follows it; a held finger fires the machine gun and a second finger's
// tap the shotgun; the recording of a game played by touch replays on the
// desktop (build/lopstrike) with the page's own dump. Frames are counted by
// the page's program and checked in the desktop's dump of the recording.
'use strict';
const assert = require('assert/strict');
const path = require('path');
const { describe, it, before, after } = require('node:test');
const { startBrowser, openPage, fingers, sleep, gameState, waitForGame, framesRun, waitForFrame } =
  require('./browser.js');
const { replayNative } = require('./native.js');

const buildFolder = process.env.LOPSTRIKE_WEB_BUILD || path.join(__dirname, '../../build-web');
const limit = { timeout: 120000 };
const Title = 0, Playing = 1;

const devices = [
  { name: 'a phone upright', width: 393, height: 851, scale: 2.75 },
  { name: 'a phone on its side', width: 851, height: 393, scale: 2.75 },
  { name: 'a tablet upright', width: 768, height: 1024, scale: 2 },
  { name: 'a tablet on its side', width: 1024, height: 768, scale: 2 },
];

// Where the canvas's picture lies on the page, in CSS pixels.
function pictureBox(page) {
  return page.$eval('#screen', (c) => {
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
}

// A whole CSS pixel near the middle of picture pixel (x, y), away from the
// edges between pixels, and the picture pixel that lies under it.
function pointOn(box, x, y) {
  const step = box.width / 640;
  const place = (p, origin) => {
    let c = Math.round(origin + (p + 0.5) * step);
    while (((c - origin) / step) % 1 < 0.15 || ((c - origin) / step) % 1 > 0.85) ++c;
    return c;
  };
  const cx = place(x, box.left);
  const cy = place(y, box.top);
  return { at: [cx, cy], pixel: [Math.floor((cx - box.left) / step), Math.floor((cy - box.top) / step)] };
}

// The crosshair that stands with its centre on picture pixel (x, y): its
// picture is 32x32 from crosshairX - 16, crosshairY, and it keeps to the
// mouse's bounds.
const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const crosshairOver = ([x, y]) => [clamp(x, 16, 624), clamp(y - 16, 0, 455)];

function pageFile(page, name) {
  return page.evaluate((n) => lopstrikePage.program.FS.readFile(n, { encoding: 'utf8' }), name);
}

describe('the game by touch', () => {
  let session;
  before(async () => { session = await startBrowser(buildFolder); });
  after(async () => { if (session) await session.close(); });

  async function onDevice(device, body) {
    const opened = await openPage(session, '', {}, device);
    try {
      await body(opened.page, fingers(opened.touch));
      assert.deepEqual(opened.problems, []);
    } finally {
      await opened.close();
    }
  }

  for (const device of devices) {
    it('fits ' + device.name + ' at 4:3 with nothing to scroll or zoom, and says landscape is better upright',
       limit, () => onDevice(device, async (page, hand) => {
         await waitForGame(page, (s) => s.progress.state === Title, 'the title');
         const box = await pictureBox(page);
         const view = await page.evaluate(() => ({
           width: innerWidth, height: innerHeight,
           scrollWidth: document.scrollingElement.scrollWidth, scrollHeight: document.scrollingElement.scrollHeight,
           turn: getComputedStyle(document.getElementById('turn')).display !== 'none',
         }));
         assert.deepEqual([view.width, view.height], [device.width, device.height]);
         assert.ok(view.scrollWidth <= view.width && view.scrollHeight <= view.height, JSON.stringify(view));
         assert.ok(Math.abs(box.width * 3 - box.height * 4) < 4, JSON.stringify(box));
         assert.ok(box.left >= 0 && box.top >= 0 && box.left + box.width <= view.width + 0.5 &&
                   box.top + box.height <= view.height + 0.5, JSON.stringify(box));
         // As large as the screen allows beside or above the line of text and buttons (2.5em).
         assert.ok(box.width >= view.width - 1 || box.height >= view.height - 41, JSON.stringify([box, view]));
         assert.equal(view.turn, device.height > device.width);

         // A long press, a pinch and a swipe on the picture change nothing.
         const middle = pointOn(box, 320, 240).at;
         await hand.down([[1, ...middle]]);
         await sleep(1200);
         await hand.up();
         await page.waitForFunction(() => lopstrikePage.program &&
           JSON.parse(lopstrikePage.program.UTF8ToString(lopstrikePage.program._web_game_state())).progress.state === 1);
         // A swipe up and a spread of two fingers, as the browser takes for scrolling and zooming.
         const [mx, my] = middle;
         const reach = Math.min(box.width, box.height) / 3;
         await hand.down([[1, mx, my + reach]]);
         for (let i = 1; i <= 8; ++i) await hand.move([[1, mx, my + reach - i * reach / 4]]);
         await hand.up();
         await hand.down([[1, mx - 10, my], [2, mx + 10, my]]);
         for (let i = 1; i <= 8; ++i) await hand.move([[1, mx - 10 - i * reach / 8, my], [2, mx + 10 + i * reach / 8, my]]);
         await hand.up();
         const after = await page.evaluate(() => [visualViewport.scale, scrollX, scrollY, String(getSelection())]);
         assert.deepEqual(after, [1, 0, 0, '']);
       }));

    it('aims and fires by touch on ' + device.name + ': a tap starts, the crosshair is under the finger ' +
       'within one frame, holding fires the machine gun, a second finger the shotgun; the desktop replays it',
       limit, () => onDevice(device, async (page, hand) => {
         await waitForGame(page, (s) => s.progress.state === Title, 'the title');
         const box = await pictureBox(page);
         const tap = pointOn(box, 200, 300).at;
         await hand.down([[1, ...tap]]);
         await hand.up();
         await waitForGame(page, (s) => s.progress.state === Playing, 'a game started by a tap');

         // Each place the finger goes to, and the frame by which the crosshair is under it.
         const aims = [];
         const drag = async (x, y, down) => {
           const point = pointOn(box, x, y);
           const before = await framesRun(page);
           await (down ? hand.down([[1, ...point.at]]) : hand.move([[1, ...point.at]]));
           const after = await framesRun(page);
           aims.push({ frame: after + 1, want: crosshairOver(point.pixel), what: [x, y, before, after] });
           await waitForFrame(page, after + 4);
           return point;
         };
         await drag(100, 120, true);
         for (const [x, y] of [[140, 160], [500, 90], [630, 470], [3, 2], [320, 470], [8, 300]]) await drag(x, y);
         let last = await drag(300, 200);
         const aimOfShotgun = aims[aims.length - 1].want;

         // Held: the machine gun fires, past the half second after the start.
         const holdFrom = await framesRun(page);
         const firedBefore = (await gameState(page)).progress.shotsFired;
         await waitForGame(page, (s) => s.progress.shotsFired >= firedBefore + 3, 'shots from the held finger');
         const holdTo = await framesRun(page);

         // A second finger's tap, anywhere: the shotgun at the crosshair, the aim kept.
         const other = pointOn(box, 600, 40).at;
         const before = await framesRun(page);
         await hand.down([[1, ...last.at], [2, ...other]]);
         const pressed = await framesRun(page);
         await waitForFrame(page, pressed + 2);
         await hand.move([[1, ...last.at]]);
         await waitForGame(page, (s) => s.progress.shells === 4, 'the shotgun\'s blast');
         last = await drag(420, 260);
         await hand.up();
         await waitForFrame(page, (await framesRun(page)) + 4);

         await page.keyboard.press('Escape');
         await page.waitForFunction(() => lopstrikePage.ended, { timeout: 5000 });
         assert.equal(await page.evaluate(() => lopstrikePage.exitCode), 0);
         const recording = await pageFile(page, '/recording.txt');
         const dump = (await pageFile(page, '/dump.jsonl')).trim();

         const frames = [...aims.map((a) => a.frame), holdFrom, holdTo, before + 1, pressed + 1];
         const desktop = replayNative(recording, frames);
         assert.equal(desktop.closing, dump, 'the desktop\'s replay ends where the page\'s game did');
         for (const aim of aims) {
           const d = desktop.at.get(aim.frame);
           assert.deepEqual([d.crosshairX, d.crosshairY], aim.want, 'finger at ' + JSON.stringify(aim.what));
         }
         const shots = (f) => desktop.at.get(f).progress.shotsFired;
         assert.ok(shots(holdTo) > shots(holdFrom), 'shots while held: ' + [shots(holdFrom), shots(holdTo)]);
         // The shotgun is loaded in the frame after the second finger came down, at the crosshair of then.
         const loaded = [before + 1, pressed + 1].map((f) => desktop.at.get(f))
           .find((d) => d.progress.shotgunPumping === 1);
         assert.ok(loaded, 'the shotgun is pumped');
         assert.deepEqual([loaded.progress.shotgunAimX, loaded.progress.shotgunAimY],
                          [aimOfShotgun[0] - 16, aimOfShotgun[1]]);
         assert.equal(JSON.parse(dump).progress.shells, 4);
       }));
  }

  it('takes the game back by touch after the page lost focus: that touch aims but fires nothing', limit, () =>
    onDevice(devices[1], async (page, hand) => {
      await waitForGame(page, (s) => s.progress.state === Title, 'the title');
      const box = await pictureBox(page);
      await hand.down([[1, ...pointOn(box, 320, 240).at]]);
      await hand.up();
      await waitForGame(page, (s) => s.progress.state === Playing, 'a game');
      await sleep(700);  // past the half second in which no weapon fires
      await page.evaluate(() => window.dispatchEvent(new Event('blur')));
      const back = pointOn(box, 150, 150);
      await hand.down([[1, ...back.at]]);
      const s = await waitForGame(page, (x) => x.crosshairX === crosshairOver(back.pixel)[0], 'the aim');
      await waitForFrame(page, (await framesRun(page)) + 30);
      const later = await gameState(page);
      assert.deepEqual([later.crosshairX, later.crosshairY], crosshairOver(back.pixel));
      assert.equal(later.progress.shotsFired, s.progress.shotsFired);
      assert.equal(later.progress.shotsFired, 0);
      await hand.up();
      await hand.down([[1, ...back.at]]);
      await waitForGame(page, (x) => x.progress.shotsFired > 0, 'a shot from the next touch');
      await hand.up();
    }));
});
