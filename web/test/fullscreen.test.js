// Full screen in Debian's headless chromium, on a wide screen: the button,
// a double click and a double tap put the canvas in full screen with its
// picture at 4:3 between black bars (seen in a screenshot of the screen), a
// phone is asked to turn to landscape, and pointer lock and full screen
// work together: the click that starts a game in full screen takes the
// pointer, and full screen taken during a game keeps it.
'use strict';
const assert = require('assert/strict');
const path = require('path');
const { describe, it, before, after } = require('node:test');
const { startBrowser, openPage, fingers, sleep, gameState, waitForGame } = require('./browser.js');

const buildFolder = process.env.LOPSTRIKE_WEB_BUILD || path.join(__dirname, '../../build-web');
const limit = { timeout: 60000 };
const Title = 0, Playing = 1;
const wide = { width: 1280, height: 720, scale: 1, mobile: false };
const phone = { width: 851, height: 393, scale: 1, mobile: true };

// The screen as a screenshot shows it: for each row of `rows`, the first and
// last column that is not black.
async function litColumns(page, client, rows) {
  const shot = await client.send('Page.captureScreenshot', { format: 'png' });
  return page.evaluate(async (data, ys) => {
    const picture = new Image();
    picture.src = 'data:image/png;base64,' + data;
    await picture.decode();
    const canvas = new OffscreenCanvas(picture.width, picture.height);
    const context = canvas.getContext('2d');
    context.drawImage(picture, 0, 0);
    const pixels = context.getImageData(0, 0, picture.width, picture.height).data;
    const lit = (x, y) => { const i = 4 * (y * picture.width + x); return pixels[i] + pixels[i + 1] + pixels[i + 2] > 0; };
    return ys.map((y) => {
      let first = -1, last = -1;
      for (let x = 0; x < picture.width; ++x) if (lit(x, y)) { if (first < 0) first = x; last = x; }
      return [first, last];
    });
  }, shot.data, rows);
}

async function startByClick(page) {
  const box = await (await page.$('#screen')).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await waitForGame(page, (s) => s.progress.state === Playing, 'a game');
  await page.waitForFunction(() => lopstrikePage.machine.input.isLocked(), { timeout: 5000 });
}

describe('full screen', () => {
  let session;
  before(async () => { session = await startBrowser(buildFolder); });
  after(async () => { if (session) await session.close(); });

  async function onPage(device, body) {
    const opened = await openPage(session, '', {}, device);
    try {
      await waitForGame(opened.page, (s) => s.progress.state === Title, 'the title');
      await body(opened.page, opened.touch);
      assert.deepEqual(opened.problems, []);
    } finally {
      await opened.close();
    }
  }

  it('puts the canvas in full screen from the button, its picture at 4:3 between black bars', limit, () =>
    onPage(wide, async (page, client) => {
      await page.click('#fullscreen');
      await page.waitForFunction(() => document.fullscreenElement === document.getElementById('screen'),
                                 { timeout: 5000 });
      await sleep(200);  // the next picture on the full screen
      const rows = [0, 100, 359, 600, 719];
      // 960x720 in the middle of 1280x720: 160 black columns either side.
      assert.deepEqual(await litColumns(page, client, rows), rows.map(() => [160, 1119]));
      assert.deepEqual(await page.$eval('#screen', (c) => [c.width, c.height]), [640, 480]);
      // Left again, the page is as it was.
      await page.evaluate(() => document.exitFullscreen());
      await page.waitForFunction(() => !document.fullscreenElement, { timeout: 5000 });
      const box = await page.$eval('#screen', (c) => c.getBoundingClientRect().toJSON());
      assert.ok(box.width < 1280 && Math.abs(box.width * 3 - box.height * 4) < 4, JSON.stringify(box));
      assert.equal(await page.evaluate(() => lopstrikePage.ended), false);
    }));

  it('takes the pointer in full screen with the click that starts a game, and keeps it when full screen is ' +
     'taken by a double click during a game', limit, async () => {
    // (Headless chromium puts the locked pointer back in the middle of a full
    // screen after every move, so no movement is read there.)
    await onPage(wide, async (page) => {
      await page.click('#fullscreen');
      await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 5000 });
      await startByClick(page);
      assert.equal(await page.evaluate(() => document.pointerLockElement === document.fullscreenElement), true);
    });
    await onPage(wide, async (page) => {
      await startByClick(page);
      const box = await (await page.$('#screen')).boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { clickCount: 2 });
      await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 5000 });
      await sleep(300);
      assert.equal(await page.evaluate(() => lopstrikePage.machine.input.isLocked()), true);
      assert.equal(await page.evaluate(() => lopstrikePage.ended), false, 'no Esc was seen');
      assert.equal((await gameState(page)).progress.state, Playing);
    });
  });

  it('goes full screen on a double tap on a phone and asks for landscape; single taps and a held finger do not',
     limit, () => onPage(phone, async (page, client) => {
       await page.evaluate(() => {
         window.asked = [];
         screen.orientation.lock = (how) => { asked.push(how); return Promise.resolve(); };
       });
       const hand = fingers(client);
       const box = await page.$eval('#screen', (c) => c.getBoundingClientRect().toJSON());
       const at = [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
       const tap = async () => { await hand.down([[1, ...at]]); await hand.up(); };
       await tap();
       await sleep(500);  // longer than a double tap's gap
       await tap();
       await hand.down([[1, ...at]]);
       await sleep(600);
       await hand.up();
       await tap();
       assert.equal(await page.evaluate(() => !!document.fullscreenElement), false);
       await tap();
       await tap();
       await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 5000 });
       await page.waitForFunction(() => asked.length > 0, { timeout: 5000 });
       assert.deepEqual(await page.evaluate(() => asked), ['landscape']);
       assert.deepEqual(await page.evaluate(() => document.fullscreenElement.getBoundingClientRect().toJSON())
         .then((r) => [r.width, r.height]), [851, 393]);
     }));
});
