// Games to share, in Debian's headless chromium beside the desktop build
// (build/lopstrike): a game played in the page with real clicks is saved by
// the page's link as a file whose desktop replay gives the page's own dump;
// the end of a game offers it; a desktop recording dropped on the page, or
// chosen with its button, plays to the desktop's final dump; a file that is
// no recording is refused with the reader's reason, one too large before it
// is read, and the page plays on.
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { describe, it, before, after } = require('node:test');
const { startBrowser, openPage, clickCanvas, sleep, gameState, waitForGame } = require('./browser.js');
const { runNative, replayNative } = require('./native.js');

const buildFolder = process.env.LOPSTRIKE_WEB_BUILD || path.join(__dirname, '../../build-web');
const limit = { timeout: 120000 };
const Title = 0, Playing = 1, GameOver = 2;

function pageFile(page, name) {
  return page.evaluate((n) => lopstrikePage.program.FS.readFile(n, { encoding: 'utf8' }), name);
}

// Follows the save link with a real click; the file it saved.
async function saveByLink(page) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lopstrike-saved-'));
  try {
    const client = await page.createCDPSession();
    await client.send('Browser.setDownloadBehavior',
                      { behavior: 'allow', downloadPath: folder, browserContextId: page.browserContext().id });
    await page.click('#save');
    const name = await page.$eval('#save', (a) => a.download);
    assert.match(name, /^lopstrike-\d{4}-\d\d-\d\d-\d{6}\.txt$/);
    const file = path.join(folder, name);
    for (let i = 0; i < 500 && !fs.existsSync(file); ++i) await sleep(20);
    return fs.readFileSync(file, 'utf8');
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// A recording made by the desktop build, of a short game with both weapons,
// and its closing dump.
function desktopRecording() {
  const script = 'seed 77\nat 2 buttons L\nat 3 buttons -\nat 40 move 60 -90\nat 41 buttons L\n' +
                 'at 90 move -200 20\nat 120 buttons R\nat 124 buttons -\nat 200 move 150 40\n' +
                 'at 201 buttons L\nat 260 buttons -\nframes 300\n';
  const run = runNative(script, null, { record: true });
  return { text: run.recording, closing: run.dump.trim().split('\n').pop() };
}

// Drops the file at `file` on the page as a player's drag from the desktop does.
async function dropFile(page, file) {
  const client = await page.createCDPSession();
  const data = { items: [], files: [file], dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop'])
    await client.send('Input.dispatchDragEvent', { type, x: 300, y: 200, data });
}

async function chooseFile(page, file) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open')]);
  await chooser.accept([file]);
}

describe('games to share', () => {
  let session;
  let scratch;
  before(async () => {
    session = await startBrowser(buildFolder);
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'lopstrike-files-'));
  });
  after(async () => {
    if (session) await session.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  });

  async function onPage(body, expectedProblems = []) {
    const opened = await openPage(session, '');
    try {
      await waitForGame(opened.page, (s) => s.progress.state === Title, 'the title');
      await body(opened.page);
      assert.deepEqual(opened.problems.filter((p) => !expectedProblems.some((e) => p.includes(e))), []);
    } finally {
      await opened.close();
    }
  }

  it('saves a game played with real clicks by its link, and the desktop replays the file to the page\'s own dump',
     limit, () => onPage(async (page) => {
       assert.equal(await page.$eval('#save', (a) => a.hidden), true);
       await clickCanvas(page);
       await waitForGame(page, (s) => s.progress.state === Playing, 'a game');
       await page.waitForFunction(() => lopstrikePage.machine.input.isLocked(), { timeout: 5000 });
       await sleep(600);
       const box = await (await page.$('#screen')).boundingBox();
       await page.mouse.down();
       await page.mouse.move(box.x + box.width / 3, box.y + box.height / 4, { steps: 8 });
       await sleep(300);
       await page.mouse.up();
       await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { button: 'right' });
       await waitForGame(page, (s) => s.progress.shells === 4, 'the shotgun');
       assert.equal(await page.$eval('#save', (a) => a.hidden), true, 'no link during a game');
       await page.keyboard.press('Escape');
       await page.waitForFunction(() => lopstrikePage.ended, { timeout: 5000 });
       assert.equal(await page.$eval('#save', (a) => a.hidden), false);
       const saved = await saveByLink(page);
       assert.equal(saved, await pageFile(page, '/recording.txt'));
       const dump = (await pageFile(page, '/dump.jsonl')).trim();
       assert.ok(JSON.parse(dump).progress.shotsFired > 0, dump.slice(0, 300));
       assert.equal(replayNative(saved).closing, dump);
     }));

  it('offers the game at its end on the statistics screen: the file replays on the desktop to that end', limit, () =>
    onPage(async (page) => {
      await clickCanvas(page);
      await waitForGame(page, (s) => s.progress.state === Playing, 'a game');
      const over = await waitForGame(page, (s) => s.progress.state === GameOver, 'a bunny to land', 30000);
      await page.waitForFunction(() => !document.getElementById('save').hidden, { timeout: 5000 });
      const saved = await saveByLink(page);
      const end = JSON.parse(replayNative(saved).closing);
      assert.equal(end.progress.state, GameOver);
      assert.equal(end.progress.gameOverTime, over.progress.gameOverTime);
      assert.equal(end.progress.gameStartTime, over.progress.gameStartTime);
      assert.equal(end.progress.bodyCount, over.progress.bodyCount);
      assert.equal(await page.evaluate(() => lopstrikePage.ended), false, 'the game goes on');
    }));

  const ways = { dropped: dropFile, chosen: chooseFile };
  for (const [way, give] of Object.entries(ways)) {
    it('plays a desktop recording ' + way + ' on the page at its pace to the desktop\'s final dump, ' +
       'then a click plays the game', limit, () => onPage(async (page) => {
      const recording = desktopRecording();
      const file = path.join(scratch, way + '.txt');
      fs.writeFileSync(file, recording.text);
      await give(page, file);
      await page.waitForFunction(() => lopstrikePage.runs === 2, { timeout: 10000 });
      assert.deepEqual(await page.evaluate(() => lopstrikePage.options.args.slice(0, 1)), ['--replay']);
      await page.waitForFunction(() => lopstrikePage.ended, { timeout: 30000, polling: 50 });
      assert.equal(await page.evaluate(() => lopstrikePage.exitCode), 0);
      assert.equal((await pageFile(page, '/dump.jsonl')).trim(), recording.closing);
      assert.equal(await page.$eval('#status', (e) => e.textContent), 'The recording has ended. Click to play.');
      await clickCanvas(page);
      await page.waitForFunction(() => lopstrikePage.runs === 3 && !lopstrikePage.ended, { timeout: 10000 });
      assert.equal(await page.evaluate(() => lopstrikePage.options.args.includes('--record')), true);
      await waitForGame(page, (s) => s.progress.state === Title, 'the game\'s title');
    }));
  }

  it('refuses a dropped file that is no recording with the reader\'s reason, and one too large unread; ' +
     'the page plays on', limit, () => onPage(async (page) => {
    const bad = path.join(scratch, 'bad.txt');
    fs.writeFileSync(bad, 'seed 1\nat 3 jump 4\n');
    await dropFile(page, bad);
    await page.waitForFunction(() => lopstrikePage.runs === 2 && lopstrikePage.ended, { timeout: 10000 });
    assert.equal(await page.evaluate(() => lopstrikePage.exitCode), 2);
    const said = await page.$eval('#status', (e) => e.textContent);
    assert.match(said, /^That file is not a recording this game can play\. .*line 2/);
    const large = path.join(scratch, 'large.txt');
    fs.writeFileSync(large, '');
    fs.truncateSync(large, 64 * 1024 * 1024 + 1);
    await dropFile(page, large);
    await page.waitForFunction(() => document.getElementById('status').textContent ===
                               'That file is too large to be a recording.', { timeout: 5000 });
    assert.equal(await page.evaluate(() => lopstrikePage.runs), 2);
    await clickCanvas(page);
    await page.waitForFunction(() => lopstrikePage.runs === 3 && !lopstrikePage.ended, { timeout: 10000 });
    await waitForGame(page, (s) => s.progress.state === Title, 'the game\'s title');
  }, ['bad script']));
});
