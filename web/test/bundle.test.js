// The page bundle (make web-dist) as a host serves it: unpacked into a
// sub-folder of a plain static server, the game starts there, shows the
// version the desktop game gives, and plays its songs with no failed
// request; every file the page fetches but index.html and the service
// worker is named after its content, and the worker keeps exactly the
// bundle's page files.
'use strict';
const assert = require('assert/strict');
const crypto = require('crypto');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { describe, it, before, after } = require('node:test');
const { startBrowser, openPage, clickCanvas, sleep, waitForGame, Title, Playing } = require('./browser.js');

const root = path.join(__dirname, '../..');
const version = fs.readFileSync(path.join(root, 'VERSION'), 'utf8').trim();
const zip = process.env.LOPSTRIKE_WEB_ZIP || path.join(root, 'dist', 'lopstrike-web-' + version + '.zip');
const nativeBuild = process.env.LOPSTRIKE_NATIVE_BUILD || path.join(root, 'build');
const folder = 'games/lopstrike';  // where the host puts it
const limit = { timeout: 120000 };

// base.DIGEST.ext, DIGEST the start of the content's SHA-256.
function namedByContent(name, bytes) {
  const m = /^(.+)\.([0-9a-f]{12})(\.[a-z0-9]+)$/.exec(path.basename(name));
  return !!m && crypto.createHash('sha256').update(bytes).digest('hex').startsWith(m[2]);
}

describe('the page bundle', () => {
  let site, session;
  before(async () => {
    site = fs.mkdtempSync(path.join(os.tmpdir(), 'lopstrike-bundle-test-'));
    fs.mkdirSync(path.join(site, folder), { recursive: true });
    execFileSync('unzip', ['-q', zip, '-d', path.join(site, folder)]);
    session = await startBrowser(site);
  });
  after(async () => {
    if (session) await session.close();
    if (site) fs.rmSync(site, { recursive: true, force: true });
  });

  it('holds index.html at its root, the licences, and every other file under a name made of its content', () => {
    const names = execFileSync('unzip', ['-Z1', zip], { encoding: 'utf8' }).split('\n').filter(Boolean);
    assert.ok(names.includes('index.html'), names.join(' '));
    for (const licence of ['lopstrike', 'TimGM6mb', 'fluidsynth', 'js-synthesizer'])
      assert.ok(names.includes('licenses/' + licence + '.txt'), licence);
    for (const kind of [/^lopstrike\..*\.js$/, /^lopstrike\..*\.wasm$/, /^lopstrike\..*\.data$/, /^TimGM6mb\..*\.sf2$/])
      assert.ok(names.some((n) => kind.test(n)), String(kind));
    const page = names.filter((n) => n !== 'service-worker.js' && !n.startsWith('licenses/'));
    for (const name of page.filter((n) => n !== 'index.html'))
      assert.ok(namedByContent(name, fs.readFileSync(path.join(site, folder, name))), name);
    // The worker, under its own name, keeps every page file under its new one.
    const worker = fs.readFileSync(path.join(site, folder, 'service-worker.js'), 'utf8');
    const kept = JSON.parse(/^const files = (\[[^\]]*\]);$/m.exec(worker)[1]);
    assert.deepEqual(kept.slice().sort(), page.slice().sort());
  });

  it('starts the game from a sub-folder, its songs playing, every file found under its content\'s name', limit,
     async () => {
       const opened = await openPage(session, folder + '/');
       const { page, problems } = opened;
       try {
         await waitForGame(page, (x) => x.progress.state === Title, 'the title', 20000);
         const shown = await page.$eval('#version', (e) => e.textContent);
         const desktop = execFileSync(path.join(nativeBuild, 'lopstrike'), ['--version'], { encoding: 'utf8' });
         assert.equal(shown, 'Lopstrike ' + desktop.trim().replace(/^lopstrike /, ''));
         assert.ok(shown.startsWith('Lopstrike ' + version), shown);
         await sleep(300);
         await clickCanvas(page);
         await waitForGame(page, (x) => x.progress.state === Playing, 'a game');
         // The game's song through the synthesizer: its worklet scripts and
         // the soundfont came under their new names.
         await page.waitForFunction(() => {
           const music = lopstrikePage.machine.music;
           return music.failed() || (music.ready() && music.synth().loudest > 0);
         }, { timeout: 30000 });
         assert.equal(await page.evaluate(() => lopstrikePage.machine.music.failed()), false);
         assert.deepEqual(problems, []);
         const keepNames = ['', 'index.html', 'service-worker.js'].map((n) => '/' + folder + '/' + n);
         const fetched = session.requests.map((r) => r.url).filter((u) => !keepNames.includes(u));
         for (const r of session.requests) {
           assert.equal(r.status, 200, r.url);
           assert.ok(r.url.startsWith('/' + folder + '/'), r.url + ' is outside the bundle\'s folder');
         }
         for (const url of fetched) {
           const file = path.join(site, decodeURIComponent(url));
           assert.ok(namedByContent(url, fs.readFileSync(file)), url);
         }
         assert.ok(fetched.some((u) => u.endsWith('.sf2')), fetched.join(' '));
       } finally {
         await opened.close();
       }
     });
});
