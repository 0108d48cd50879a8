// Installable and playable offline, in Debian's headless chromium with a
// profile of its own for each test, on a copy of the page's files that a test
// may change into a new build: the DevTools protocol finds nothing against
// installing the page; after one visit, with the network off (for the page
// and its service worker), a reload plays a game to its end with its songs
// through the synthesizer, every request answered and none reaching the
// server; a new build on the server runs at the next visit and its cache
// replaces the old one; a page that is open when a new build takes over goes
// on with its own build's files.
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { describe, it, beforeEach, afterEach } = require('node:test');
const { startBrowser, watch, clickCanvas, waitForGame } = require('./browser.js');
const { cachedFilesOf, writeServiceWorker } = require('../write-service-worker.js');

const buildFolder = process.env.LOPSTRIKE_WEB_BUILD || path.join(__dirname, '../../build-web');
const limit = { timeout: 120000 };
const Title = 0, Playing = 1, GameOver = 2;

// The site's files, its service worker among them, and their list, copied
// into a folder of the test's own.
function copyOfThePage() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lopstrike-page-'));
  const list = fs.readFileSync(path.join(buildFolder, 'site-files.txt'), 'utf8');
  for (const name of ['site-files.txt', ...list.split('\n').filter(Boolean)]) {
    fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
    fs.copyFileSync(path.join(buildFolder, name), path.join(folder, name));
  }
  return folder;
}

// A new build in `folder`: a program that marks the page it runs in, and
// the service worker written for it as the page build writes it.
function newBuild(folder) {
  fs.appendFileSync(path.join(folder, 'lopstrike.js'), '\nwindow.lopstrikeBuild = "new";\n');
  writeServiceWorker(folder);
}

const buildName = (folder) =>
  /^const build = '([^']*)';$/m.exec(fs.readFileSync(path.join(folder, 'service-worker.js'), 'utf8'))[1];

const cacheNames = (page) => page.evaluate(() => caches.keys().then((k) => k.sort()));

// The network off for the page and for the service worker's own requests.
async function networkOff(browser, page) {
  const off = { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 };
  const worker = await browser.waitForTarget((t) => t.type() === 'service_worker', { timeout: 10000 });
  for (const client of [await page.createCDPSession(), await worker.createCDPSession()]) {
    await client.send('Network.enable');
    await client.send('Network.emulateNetworkConditions', off);
  }
}

describe('installable and offline', () => {
  let folder;
  let session;
  beforeEach(async () => {
    folder = copyOfThePage();
    session = await startBrowser(folder);
  });
  afterEach(async () => {
    if (session) await session.close();
    fs.rmSync(folder, { recursive: true, force: true });
  });

  // A tab of the browser's own profile (installing and service workers need one).
  async function visit(query = '') {
    const page = await session.browser.defaultBrowserContext().newPage();
    const problems = watch(page);
    await page.setViewport({ width: 1024, height: 768 });
    await page.goto(session.origin + '/' + query, { waitUntil: 'load', timeout: 20000 });
    return { page, problems };
  }

  // Once the service worker is active, with every file of its build kept.
  async function kept(page, name) {
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await page.waitForFunction((n, count) => caches.has(n).then((has) => has &&
      caches.open(n).then((c) => c.keys()).then((k) => k.length === count)),
    { timeout: 20000, polling: 100 }, name, cachedFilesOf(folder).length);
  }

  it('can be installed: no installability errors, with the game\'s name, icons and full screen in landscape',
     limit, async () => {
       const { page, problems } = await visit();
       await kept(page, buildName(folder));
       const client = await page.createCDPSession();
       assert.deepEqual((await client.send('Page.getInstallabilityErrors')).installabilityErrors, []);
       const manifest = JSON.parse((await client.send('Page.getAppManifest')).data);
       assert.deepEqual([manifest.name, manifest.short_name, manifest.display, manifest.orientation],
                        ['Lopstrike', 'Lopstrike', 'fullscreen', 'landscape']);
       for (const icon of manifest.icons) {
         const size = Number(icon.sizes.split('x')[0]);
         const bytes = fs.readFileSync(path.join(folder, icon.src));
         assert.equal(bytes.toString('latin1', 1, 4), 'PNG', icon.src);
         assert.deepEqual([bytes.readUInt32BE(16), bytes.readUInt32BE(20)], [size, size], icon.src);
       }
       assert.deepEqual(manifest.icons.map((i) => i.sizes).sort(), ['192x192', '512x512']);
       assert.deepEqual(problems, []);
     });

  it('plays a game to its end offline after one visit, with its songs, every request answered from the cache',
     limit, async () => {
       const { page, problems } = await visit();
       await kept(page, buildName(folder));
       await networkOff(session.browser, page);
       const served = session.requests.length;
       await page.reload({ waitUntil: 'load' });
       const title = await waitForGame(page, (s) => s.progress.state === Title, 'the title offline');
       await clickCanvas(page);
       const game = await waitForGame(page, (s) => s.progress.state === Playing, 'a game');
       await page.waitForFunction(() => lopstrikePage.machine.music.ready(), { timeout: 20000 });
       const end = await waitForGame(page, (s) => s.progress.state === GameOver && s.progress.gameOverSongStarted,
                                     'the game\'s end and the statistics\' song', 40000);
       // The title's song, the game's and the statistics' (the catalogue's slots 1, 0 and 3).
       assert.deepEqual([title.currentSong, game.currentSong, end.currentSong], [1, 0, 3]);
       assert.ok(await page.evaluate(() => lopstrikePage.machine.music.synth().loudest) > 0.05, 'songs are heard');
       assert.deepEqual(problems, []);
       // Only the browser's own check for a new worker, which no page setting holds back.
       assert.deepEqual(session.requests.slice(served).filter((r) => !r.workerCheck), [], 'nothing reached the server');
     });

  it('runs a new build at the next visit, from the network, and its cache then replaces the old one', limit,
     async () => {
       const { page, problems } = await visit();
       const old = buildName(folder);
       await kept(page, old);
       newBuild(folder);
       const fresh = buildName(folder);
       assert.notEqual(fresh, old);
       await page.reload({ waitUntil: 'load' });
       await waitForGame(page, (s) => s.progress.state === Title, 'the new build\'s title');
       assert.equal(await page.evaluate(() => window.lopstrikeBuild), 'new');
       await kept(page, fresh);
       await page.waitForFunction((n) => caches.keys().then((k) => !k.includes(n)), { timeout: 20000 }, old);
       assert.deepEqual(await cacheNames(page), [fresh, 'lopstrike-pages'].sort());
       // And the new build's cache is whole: offline, the next visit runs it.
       await networkOff(session.browser, page);
       await page.reload({ waitUntil: 'load' });
       await waitForGame(page, (s) => s.progress.state === Title, 'the new build offline');
       assert.equal(await page.evaluate(() => window.lopstrikeBuild), 'new');
       assert.deepEqual(problems, []);
     });

  it('keeps an open page on its own build\'s files while a new build takes over, never a mix', limit, async () => {
    const first = await visit();
    const old = buildName(folder);
    await kept(first.page, old);
    await first.page.reload({ waitUntil: 'load' });  // now run from the old build's cache
    await waitForGame(first.page, (s) => s.progress.state === Title, 'the title from the cache');
    const oldProgram = fs.readFileSync(path.join(folder, 'lopstrike.js'), 'utf8');
    newBuild(folder);
    const fresh = buildName(folder);
    await first.page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await kept(first.page, fresh);
    await first.page.waitForFunction(() => navigator.serviceWorker.controller &&
      navigator.serviceWorker.controller.scriptURL && caches.keys().then((k) => k.length === 3), { timeout: 20000 });
    // The open page asks for its program again: its own build's.
    const program = await first.page.evaluate(() => fetch('lopstrike.js').then((r) => r.text()));
    assert.ok(program === oldProgram, 'the open page was given the new build\'s program');
    assert.equal(await first.page.evaluate(() => window.lopstrikeBuild), undefined);
    assert.deepEqual(await cacheNames(first.page), [old, fresh, 'lopstrike-pages'].sort());
    // A page opened now runs the new build.
    const second = await visit();
    await waitForGame(second.page, (s) => s.progress.state === Title, 'the new build\'s title');
    assert.equal(await second.page.evaluate(() => window.lopstrikeBuild), 'new');
    assert.deepEqual(first.problems, []);
    assert.deepEqual(second.problems, []);
  });
});
