// The web test's hands: Debian's chromium, headless, on the browser build
// served from 127.0.0.1, and the pages it opens, each watched for console
// errors and failed requests.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('./server.js');

function findChromium() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch (e) { /* not here */ }
    }
  }
  throw new Error('chromium is not on the PATH: tools/install-deps.sh web installs it');
}

// Starts the server and the browser; `close` stops both, whatever happened.
async function startBrowser(folder) {
  const requests = [];
  const server = await serve(folder, 0, (r) => requests.push(r));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lopstrike-web-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: findChromium(), headless: 'new', userDataDir: profile, args,
      protocolTimeout: 60000,
    });
  } catch (e) {
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    throw e;
  }
  const origin = 'http://127.0.0.1:' + server.address().port;
  async function close() {
    try { await browser.close(); } catch (e) { /* already gone */ }
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
    fs.rmSync(profile, { recursive: true, force: true });
  }
  return { browser, origin, requests, close };
}

// A page of its own (its own storage too), watched from the start. The
// machine check's page (the default) is waited for until it runs. `extra`
// maps paths to texts the page is served beside the build's files. `device`
// ({ width, height, scale }) makes it a touch screen's page of that size,
// as a phone's or a tablet's browser shows it; its `touch` is then the
// DevTools session that sends the fingers. A device that is not `mobile`
// is a desktop's window of that size, on a screen of that size.
async function openPage(session, query = '?check', extra = {}, device = null) {
  const context = await session.browser.createBrowserContext();
  const page = await context.newPage();
  let touch = null;
  if (device) {
    touch = await page.createCDPSession();
    await touch.send('Emulation.setDeviceMetricsOverride', {
      width: device.width, height: device.height, deviceScaleFactor: device.scale, mobile: device.mobile !== false,
      screenWidth: device.width, screenHeight: device.height,
    });
    if (device.mobile !== false) await touch.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  }
  const problems = watch(page);
  if (Object.keys(extra).length) {
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      const text = extra[new URL(r.url()).pathname];
      if (text === undefined) r.continue();
      else r.respond({ status: 200, contentType: 'text/plain', body: text });
    });
  }
  if (!device) await page.setViewport({ width: 1024, height: 768 });
  await page.goto(session.origin + '/' + query, { waitUntil: 'load', timeout: 20000 });
  if (query.startsWith('?check')) await waitForProgram(page, 1);
  return { page, problems, touch, close: () => context.close() };
}

// What goes wrong on `page` from now on: console errors, page errors, failed
// requests and error statuses, as lines of text.
function watch(page) {
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push('console error: ' + m.text()); });
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('requestfailed', (r) => problems.push('request failed: ' + r.url() + ' ' + r.failure().errorText));
  page.on('response', (r) => { if (r.status() >= 400) problems.push('HTTP ' + r.status() + ': ' + r.url()); });
  return problems;
}

// Fingers on the page, through the DevTools session of a touch screen's page:
// `points` are all the fingers down after the event, as [id, x, y] in the
// page's CSS pixels; a finger missing from them has been lifted.
function fingers(touch) {
  const send = (type, points) => touch.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([id, x, y]) => ({ id, x, y, radiusX: 1, radiusY: 1, force: 1 })),
  });
  return {
    down: (points) => send('touchStart', points),
    move: (points) => send('touchMove', points),
    up: () => send('touchEnd', []),
  };
}

// Waits until the page's `runs`-th program is up and has run some frames.
async function waitForProgram(page, runs) {
  await page.waitForFunction((n) => {
    const p = window.lopstrikePage;
    return p && p.runs >= n && p.program &&
      JSON.parse(p.program.UTF8ToString(p.program._check_state())).passes >= 3;
  }, { timeout: 20000 }, runs);
}

// The machine check's state (see check_state in machine_check.cpp).
function state(page) {
  return page.evaluate(() => JSON.parse(lopstrikePage.program.UTF8ToString(lopstrikePage.program._check_state())));
}

// A real click in the middle of the canvas, as a player's.
async function clickCanvas(page, button = 'left') {
  const box = await (await page.$('#screen')).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { button });
}

async function waitForState(page, test, what, timeout = 5000) {
  const until = Date.now() + timeout;
  let s;
  for (;;) {
    s = await state(page);
    if (test(s)) return s;
    if (Date.now() > until) throw new Error('timed out waiting for ' + what + ': ' + JSON.stringify(s));
    await new Promise((r) => setTimeout(r, 20));
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The game's own state (web_game_state in main_web.cpp).
function gameState(page) {
  return page.evaluate(() => JSON.parse(lopstrikePage.program.UTF8ToString(lopstrikePage.program._web_game_state())));
}

async function waitForGame(page, test, what, timeout = 10000) {
  const until = Date.now() + timeout;
  for (;;) {
    const ready = await page.evaluate(() => !!(lopstrikePage.program && lopstrikePage.program._web_game_state));
    const s = ready ? await gameState(page) : null;
    if (s && test(s)) return s;
    if (Date.now() > until) throw new Error('timed out waiting for ' + what + ': ' + JSON.stringify(s && s.progress));
    await sleep(20);
  }
}

// The frames the page's program has run so far: frame F is its F-th pass.
function framesRun(page) {
  return page.evaluate(() => lopstrikePage.machine.program().frames.counts.run);
}

async function waitForFrame(page, frame, timeout = 10000) {
  await page.waitForFunction((f) => lopstrikePage.machine.program().frames.counts.run >= f,
                             { timeout, polling: 10 }, frame);
}

const Title = 0, Playing = 1;

// The two ways a page stops being the player's, each run in the page.
const focusLosses = {
  blur: () => window.dispatchEvent(new Event('blur')),
  hidden: () => {
    Object.defineProperty(document, 'hidden', { get: () => true, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  },
};

module.exports = {
  startBrowser, openPage, watch, fingers, waitForProgram, state, clickCanvas, waitForState, sleep, focusLosses,
  gameState, waitForGame, framesRun, waitForFrame, Title, Playing,
};
