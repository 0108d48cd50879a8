// The browser build's figures, printed and never judged: the download, the
// first frame after navigation, and the game's own work for the benchmark's
// busy frame in headless chromium beside the desktop's (`make bench`'s
// build/bench.json). Run by `make web-bench`.
'use strict';
const fs = require('fs');
const path = require('path');
const { startBrowser, openPage, clickCanvas, sleep } = require('../test/browser.js');

const root = path.join(__dirname, '../..');
const buildFolder = process.env.LOPSTRIKE_WEB_BUILD || path.join(root, 'build-web');
const benchJson = process.env.LOPSTRIKE_BENCH_JSON || path.join(root, 'build/bench.json');

const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const bytes = (names) => names.reduce((sum, n) => sum + fs.statSync(path.join(buildFolder, n)).size, 0);
const mb = (n) => (n / 1e6).toFixed(2) + ' MB';

async function main() {
  const session = await startBrowser(buildFolder);
  try {
    // What the game's page fetches: on load, and after the click that starts
    // the audio (the synthesizer's scripts), without the soundfont.
    const first = [];
    for (let i = 0; i < 5; ++i) {
      session.requests.length = 0;
      const opened = await openPage(session, '');
      await opened.page.waitForFunction(() => lopstrikePage.machine.display.firstShownAt() !== null,
                                        { timeout: 20000 });
      first.push(await opened.page.evaluate(() => lopstrikePage.machine.display.firstShownAt()));
      if (i === 0) {
        await clickCanvas(opened.page);
        await opened.page.waitForFunction(() => lopstrikePage.machine.music.ready(), { timeout: 20000 });
        await sleep(200);
        const names = [...new Set(session.requests.filter((r) => r.status === 200)
          .map((r) => decodeURIComponent(r.url.split('?')[0]).replace(/^\//, '') || 'index.html'))]
          .filter((n) => n !== 'TimGM6mb.sf2');
        const program = ['lopstrike.wasm', 'lopstrike.js', 'lopstrike.data'];
        console.log('download, the program (wasm, js, data): ' + mb(bytes(program)) + ' (' +
                    program.map((n) => n + ' ' + bytes([n])).join(', ') + ')');
        console.log('download, everything the page fetched but the soundfont: ' + mb(bytes(names)) +
                    ' in ' + names.length + ' files');
        console.log('the soundfont, fetched once the page has loaded: ' + mb(bytes(['TimGM6mb.sf2'])));
      }
      await opened.close();
    }
    console.log('first frame after navigation: ' + median(first).toFixed(1) + ' ms median of ' + first.length +
                ' loads (' + first.map((t) => t.toFixed(0)).join(', ') + ')');

    const opened = await openPage(session, '?bench');
    const measured = await opened.page.evaluate(async () => {
      await lopstrikePage.started;
      const m = lopstrikePage.program;
      if (!m._bench_start()) return null;
      const paths = {};
      for (const [name, path] of [['plain', 0], ['128-bit', 1]]) {
        const r = [];
        for (let i = 0; i < 41; ++i) r.push(m._bench_busy_round(path));
        paths[name] = r;
      }
      return paths;
    });
    await opened.close();
    if (!measured) throw new Error('the benchmark\'s game did not start');
    const figures = fs.existsSync(benchJson) ? JSON.parse(fs.readFileSync(benchJson, 'utf8')) : null;
    for (const [name, rounds] of Object.entries(measured)) {
      if (rounds[0] < 0) {
        console.log('busy Playing frame, ' + name + ' path: not in this build');
        continue;
      }
      const us = median(rounds) / 1000;
      let line = 'busy Playing frame, warm, ' + name + ' path: browser ' + us.toFixed(1) + ' us (' +
                 (Math.min(...rounds) / 1000).toFixed(1) + '-' + (Math.max(...rounds) / 1000).toFixed(1) + ')';
      if (figures) {
        for (const key of ['busy_frame_warm_us', 'busy_frame_sse2_warm_us', 'busy_frame_plain_warm_us'])
          if (typeof figures[key] === 'number')
            line += ', desktop ' + key + ' ' + figures[key].toFixed(1) + ' (' + (us / figures[key]).toFixed(2) + 'x)';
      } else {
        line += '; no ' + benchJson + ' to compare with (make bench writes it)';
      }
      console.log(line);
    }
  } finally {
    await session.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
