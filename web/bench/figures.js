// The browser build's figures, printed and never judged: the download, the
// first frame after navigation, the page's CPU over an autoplay game split
// into the game's frames, presenting on the canvas and the synthesizer, and
// the game's own work for the benchmark's busy frame in headless chromium
// beside the desktop's (`make bench`'s build/bench.json). Run by `make
// web-bench`.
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

    await pageCpu(session);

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

// The renderer and GPU processes' CPU seconds so far, from the browser's
// own accounting.
async function processCpu(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  const sum = (type) => processInfo.filter((p) => p.type === type).reduce((s, p) => s + p.cpuTime, 0);
  return { renderer: sum('renderer'), gpu: sum('GPU') };
}

// 10 s of ?autoplay, with the synthesizer playing (the click that starts the
// page's audio) or without: the page's CPU and the game's own share of it.
async function autoplayCpu(session, cdp, withSound, seconds) {
  const opened = await openPage(session, '?autoplay');
  try {
    await opened.page.evaluate(() => lopstrikePage.started);
    if (withSound) {
      await clickCanvas(opened.page);
      await opened.page.waitForFunction(() => lopstrikePage.machine.music.ready(), { timeout: 20000 });
    }
    await sleep(2000);
    // An older build counts neither: null.
    const counters = () => opened.page.evaluate(() => {
      const program = lopstrikePage.machine.program();
      const spent = program && program.frames.spent;
      const display = lopstrikePage.machine.display.spent;
      return { passMs: spent ? spent.passMs : null, frames: program ? program.frames.counts.run : 0,
               presentMs: display ? display.ms : null };
    });
    const before = { cpu: await processCpu(cdp), page: await counters(), at: Date.now() };
    await sleep(seconds * 1000);
    const after = { cpu: await processCpu(cdp), page: await counters(), at: Date.now() };
    const span = (after.at - before.at) / 1000;
    const pct = (s) => 100 * s / span;
    const counted = before.page.passMs !== null && before.page.presentMs !== null;
    return {
      renderer: pct(after.cpu.renderer - before.cpu.renderer),
      gpu: pct(after.cpu.gpu - before.cpu.gpu),
      frames: counted ? pct((after.page.passMs - before.page.passMs -
                             (after.page.presentMs - before.page.presentMs)) / 1000) : NaN,
      presenting: counted ? pct((after.page.presentMs - before.page.presentMs) / 1000) : NaN,
      fps: (after.page.frames - before.page.frames) / span,
    };
  } finally {
    await opened.close();
  }
}

async function pageCpu(session) {
  const cdp = await session.browser.target().createCDPSession();
  const runs = { sound: [], silent: [] };
  for (let round = 0; round < 2; ++round) {
    runs.sound.push(await autoplayCpu(session, cdp, true, 5));
    runs.silent.push(await autoplayCpu(session, cdp, false, 5));
  }
  const mean = (list, key) => list.reduce((s, r) => s + r[key], 0) / list.length;
  const f = (v) => (Number.isNaN(v) ? 'n/a' : v.toFixed(1) + '%');
  const sound = (key) => mean(runs.sound, key);
  console.log('the page over 10 s of ?autoplay with sound (% of a core; two rounds of 5 s, each beside 5 s without sound):');
  console.log('  renderer process ' + f(sound('renderer')) + ' (target under 10%), GPU process ' + f(sound('gpu')) +
              ', ' + sound('fps').toFixed(1) + ' frames a second');
  console.log('  of it: the game\'s frames ' + f(sound('frames')) + ', presenting on the canvas ' +
              f(sound('presenting')) + ', the synthesizer and the sounds ' +
              f(sound('renderer') - mean(runs.silent, 'renderer')) +
              ' (the renderer with sound less without), the rest ' +
              f(mean(runs.silent, 'renderer') - sound('frames') - sound('presenting')));
  return { renderer: sound('renderer'), gpu: sound('gpu') };
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
