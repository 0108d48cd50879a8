// The browser build in Debian's headless chromium: the page, the screen, the
// mouse and Esc, the frames, the sound slots, the synthesizer, the stored
// high score and the particle arithmetic, each on a page of its own.
// LOPSTRIKE_WEB_BUILD names the build folder (make web-test sets it).
'use strict';
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const path = require('path');
const { describe, it, before, after } = require('node:test');
const { startBrowser, openPage, waitForProgram, state, clickCanvas, waitForState, sleep, focusLosses } =
  require('./browser.js');

const buildFolder = process.env.LOPSTRIKE_WEB_BUILD || path.join(__dirname, '../../build-web');
const limit = { timeout: 60000 };

describe('the browser build', () => {
  let session;
  before(async () => { session = await startBrowser(buildFolder); });
  after(async () => { if (session) await session.close(); });

  // Runs `body` on a fresh page, then checks that the page logged no error
  // and that every request it made was served.
  async function onPage(body, query) {
    const opened = await openPage(session, query);
    try {
      await body(opened.page);
      assert.deepEqual(opened.problems, []);
    } finally {
      await opened.close();
    }
  }

  it('loads with its title and line of text, no console error and no failed request', limit, () =>
    onPage(async (page) => {
      assert.equal(await page.title(), 'Lopstrike');
      assert.equal(await page.$eval('#status', (e) => e.textContent), 'Click to start, Esc to quit.');
    }).then(() => {
      const served = session.requests.filter((r) => r.url !== '/no-such-file.js');
      assert.ok(served.length > 5 && served.every((r) => r.status === 200), JSON.stringify(served));
    }));

  it('would see a request that fails and the error it logs', limit, async () => {
    const opened = await openPage(session);
    try {
      assert.equal(await opened.page.evaluate(() => fetch('no-such-file.js').then((r) => r.status)), 404);
      await sleep(100);
      assert.ok(opened.problems.some((p) => p.startsWith('HTTP 404')), JSON.stringify(opened.problems));
      assert.ok(opened.problems.some((p) => p.startsWith('console error')), JSON.stringify(opened.problems));
    } finally {
      await opened.close();
    }
  });

  it('fills the window with the canvas at 4:3 and keeps its pixels sharp', limit, () =>
    onPage(async (page) => {
      for (const [width, height] of [[1024, 768], [1600, 700], [500, 900]]) {
        await page.setViewport({ width, height });
        const shown = await page.$eval('#screen', (c) => {
          const r = c.getBoundingClientRect();
          return { width: r.width, height: r.height, sharp: getComputedStyle(c).imageRendering,
                   pixels: [c.width, c.height] };
        });
        assert.ok(Math.abs(shown.width * 3 - shown.height * 4) < 4, JSON.stringify(shown));
        assert.ok(shown.width <= width && shown.height <= height, JSON.stringify(shown));
        assert.ok(shown.width >= width - 1 || shown.height >= height * 0.9, JSON.stringify(shown));
        assert.equal(shown.sharp, 'pixelated');
        assert.deepEqual(shown.pixels, [640, 480]);
      }
    }));

  it('shows every 5-6-5 value of the test pattern exactly, widened as the desktop screenshots do', limit, () =>
    onPage(async (page) => {
      const result = await page.evaluate(() => {
        const c = document.getElementById('screen');
        const data = c.getContext('2d').getImageData(0, 0, 640, 480).data;
        let wrong = 0;
        let first = null;
        for (let n = 0; n < 640 * 480; ++n) {
          const p = Math.imul(n, 40503) & 0xffff;
          const want = [((p >> 11) & 31) * 255 / 31 | 0, ((p >> 5) & 63) * 255 / 63 | 0, (p & 31) * 255 / 31 | 0, 255];
          const got = Array.from(data.subarray(4 * n, 4 * n + 4));
          if (got.some((v, i) => v !== want[i])) {
            ++wrong;
            if (!first) first = { n, p, want, got };
          }
        }
        return { wrong, first };
      });
      assert.deepEqual(result, { wrong: 0, first: null });
    }));

  it('takes pointer lock and starts the audio on a real click, which the program sees as a press', limit, () =>
    onPage(async (page) => {
      let s = await state(page);
      assert.equal(s.locked, 0);
      assert.equal(s.audio, 0);
      const box = await (await page.$('#screen')).boundingBox();
      await page.mouse.move(box.x + 10, box.y + 10);
      await page.mouse.move(box.x + 50, box.y + 40);  // not locked yet: no movement counts
      await clickCanvas(page, 'right');
      s = await waitForState(page, (x) => x.locked === 1 && x.audio === 1 && x.buttons === 2, 'lock and audio');
      assert.deepEqual([s.dx, s.dy], [0, 0]);
      const audio = await page.evaluate(() => lopstrikePage.machine.audio.context().state);
      assert.equal(audio, 'running');
    }));

  it('reads relative movement and held buttons while locked, and lets go of the mouse on blur or when hidden', limit, async () => {
    for (const [way, letGo] of Object.entries(focusLosses)) {
      await onPage(async (page) => {
        await clickCanvas(page);
        await waitForState(page, (x) => x.locked === 1, 'lock');
        const start = await state(page);
        const box = await (await page.$('#screen')).boundingBox();
        const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
        await page.mouse.move(x + 30, y - 7, { steps: 3 });
        await page.mouse.move(x + 20, y + 5);
        await page.mouse.down({ button: 'left' });
        await waitForState(page, (v) => v.dx - start.dx === 20 && v.dy - start.dy === 5 && v.lastButtons === 1,
                           'movement and the held button');
        await page.mouse.up({ button: 'left' });
        await waitForState(page, (v) => v.lastButtons === 0, 'the button let go');
        await page.mouse.down({ button: 'left' });
        await waitForState(page, (v) => v.lastButtons === 1, 'the button held again');
        await page.evaluate(letGo);
        let s = await waitForState(page, (v) => v.locked === 0 && v.lastButtons === 0, way + ' to release the mouse');
        const released = s.passes;
        s = await waitForState(page, (v) => v.passes > released + 3, 'frames after the release');
        assert.equal(s.escapes, 0, way + ': a release of ours is no Esc');
        assert.equal(s.ended, false, way);
        await page.mouse.up({ button: 'left' });
      });
    }
  });

  it('ends the program on Esc or on a lock that the browser took back, and a click starts it afresh', limit, async () => {
    const ways = {
      'Esc': (page) => page.keyboard.press('Escape'),
      'leaving the lock': (page) => page.evaluate(() => document.exitPointerLock()),
    };
    for (const [way, leave] of Object.entries(ways)) {
      await onPage(async (page) => {
        await clickCanvas(page);
        await waitForState(page, (x) => x.locked === 1, 'lock');
        await sleep(500);  // long enough that the fresh program below is younger
        await leave(page);
        const s = await waitForState(page, (x) => x.ended && x.locked === 0, way + ' to end the program');
        assert.equal(s.escapes, 1, way);
        assert.equal(await page.$eval('#status', (e) => e.textContent),
                     'The game has ended. Click to start it again.', way);
        const before = s.passes;
        await sleep(100);
        assert.equal((await state(page)).passes, before, way + ': no frame after the end');
        await clickCanvas(page);
        await waitForProgram(page, 2);
        const again = await state(page);
        assert.equal(again.ended, false, way);
        assert.ok(again.passes < before, way + ': a fresh program counts from its start');
        assert.equal(await page.$eval('#status', (e) => e.textContent), 'Click to start, Esc to quit.', way);
      });
    }
  });

  it('runs one frame per display frame, never two within 15 ms', limit, () =>
    onPage(async (page) => {
      const s0 = await state(page);
      await sleep(1000);
      const s = await state(page);
      const rate = (s.passes - s0.passes) * 1000 / (s.lastTick - s0.lastTick);
      assert.ok(s.shortestGap >= 15, JSON.stringify(s));
      assert.ok(rate > 20 && rate <= 1000 / 15, 'frames per second: ' + rate);
      // The floor itself, on a clock and display frames of the test's own.
      const runs = await page.evaluate(() => {
        const times = [0, 8, 14, 15, 16, 29, 31, 33, 0xfffffff8, 6, 7];
        let i = 0;
        let next = null;
        const frames = LopstrikeWeb.createFrames(() => times[i] >>> 0, (f) => { next = f; });
        const ran = [];
        frames.start(() => ran.push(times[i]));
        for (; i < times.length; ++i) next();
        return { ran, counts: frames.counts };
      });
      assert.deepEqual(runs.ran, [0, 15, 31, 0xfffffff8, 7]);
      assert.deepEqual(runs.counts, { run: 5, skipped: 6 });
    }));

  it('plays a sound slot for its length at its rate, restarts it, stops it, and plays nothing before the audio starts', limit, () =>
    onPage(async (page) => {
      const call = (name, ...args) => page.evaluate((n, a) => lopstrikePage.program['_check_' + n](...a), name, args);
      assert.equal(await call('sound_play', 1, 3307, 11025, 0), 0, 'heard before the first click');
      assert.equal(await call('sound_status', 9), -1, 'an empty slot');
      await clickCanvas(page);
      await waitForState(page, (x) => x.audio === 1, 'audio');
      // Each case: samples, rate, how long it is heard.
      for (const [count, rate, ms] of [[3307, 11025, 300], [3307, 22050, 150], [8000, 16000, 500]]) {
        const started = Date.now();
        assert.equal(await call('sound_play', 2, count, rate, -900), 1);
        let heard;
        while ((heard = Date.now() - started) < 3000 && await call('sound_status', 2) === 1) await sleep(5);
        // The audio clock can't end a sound early; a busy machine may tell late.
        assert.ok(heard > ms - 30 && heard < ms + 150, count + ' samples at ' + rate + ' heard for ' + heard + ' ms');
      }
      assert.equal(await call('sound_play', 3, 11025, 11025, 0), 1);
      await sleep(200);
      assert.equal(await call('sound_restart', 3), 1);
      const restarted = Date.now();
      await sleep(900);
      assert.equal(await call('sound_status', 3), 1, 'restarted from its start, it plays on');
      await call('sound_stop', 3);
      assert.equal(await call('sound_status', 3), 0);
      assert.ok(Date.now() - restarted < 1000);
    }));

  it('sounds a slot at its rate and volume, and a restart from its start (rendered offline)', limit, () =>
    onPage(async (page) => {
      const heard = await page.evaluate(async () => {
        const rate = 48000;
        // Each case: samples, rate, attenuation, restarted after this many seconds (or none),
        // the master volume (the page's machine gives the desktop mixer's 40 of 128).
        const cases = [[3307, 11025, 0, null], [3307, 22050, -900, null], [8000, 16000, -3000, null],
                       [11025, 11025, 0, 0.5], [3307, 11025, -900, null, 40 / 128]];
        const results = [];
        for (const [count, slotRate, attenuation, restartAt, master] of cases) {
          const context = new OfflineAudioContext(1, rate * 2, rate);
          const sounds = LopstrikeWeb.createSounds({ running: () => context }, master);
          // A steady level, which resampling leaves as it is.
          sounds.create(1, new Uint8Array(count).fill(200));
          sounds.setRate(1, slotRate);
          sounds.setVolume(1, attenuation);
          sounds.play(1);
          if (restartAt !== null) {
            context.suspend(restartAt).then(() => { sounds.play(1); context.resume(); });
          }
          const out = (await context.startRendering()).getChannelData(0);
          let last = -1;
          out.forEach((v, i) => { if (v !== 0) last = i; });
          results.push({ ms: Math.round((last + 1) * 1000 / rate), level: out[Math.floor(last / 2)] });
        }
        return results;
      });
      // Volumes in the desktop mixer's 128 steps: -9 dB is 45 of them, -30 dB 4.
      const full = 72 / 128;
      const want = [[300, full], [150, full * 45 / 128], [500, full * 4 / 128], [1500, full],
                    [300, full * 45 / 128 * 40 / 128]];
      want.forEach(([ms, level], i) => {
        assert.ok(Math.abs(heard[i].ms - ms) <= 3, JSON.stringify([i, heard[i], ms]));
        assert.ok(Math.abs(heard[i].level - level) < 0.0005, JSON.stringify([i, heard[i], level]));
      });
    }));

  it('renders a song of either kind through the synthesizer: its notes, its repeats and its end', limit, () =>
    onPage(async (page) => {
      const results = await page.evaluate(async () => {
        const rate = 48000;
        const files = { fluidsynth: 'libfluidsynth-2.4.6.js', synthesizer: 'js-synthesizer.worklet.min.js',
                        worklet: 'synth-worklet.js' };
        // Middle C for 200 ms in a song of 700 ms, played twice: as timed
        // messages, and as a Standard MIDI File (480 ticks a beat at 120 beats
        // a minute: 192 ticks are 200 ms, 672 are 700 ms).
        const file = Uint8Array.of(
          0x4d, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0,
          0x4d, 0x54, 0x72, 0x6b, 0, 0, 0, 13,
          0x00, 0x90, 0x3c, 0x64, 0x81, 0x40, 0x80, 0x3c, 0x00, 0x83, 0x60, 0xff, 0x2f, 0x00).buffer;
        const songs = {
          events: { kind: 'events', messages: Uint32Array.of(0x643c90, 0x003c80),
                    times: Float64Array.of(0, 200), length: 700, plays: 2 },
          file: { kind: 'smf', bytes: file, plays: 2 },
        };
        const results = {};
        for (const [name, song] of Object.entries(songs)) {
          // FluidSynth's player tells of its end seconds after the last note.
          const context = new OfflineAudioContext(2, rate * 6, rate);
          const synth = await LopstrikeWeb.openSynth(context, files, LopstrikeWeb.fetchBytes('TimGM6mb.sf2'));
          await synth.command(song);
          const out = (await context.startRendering()).getChannelData(0);
          await new Promise((r) => setTimeout(r, 50));  // the worklet's last words
          const loudest = (fromMs, toMs) => {
            let m = 0;
            for (let i = fromMs * rate / 1000; i < toMs * rate / 1000; ++i) m = Math.max(m, Math.abs(out[i]));
            return m;
          };
          results[name] = { first: loudest(0, 200), between: loudest(650, 700), second: loudest(700, 900),
                            after: loudest(2800, 6000), startsMs: out.findIndex((v) => v !== 0) * 1000 / rate,
                            ended: synth.ended };
        }
        return results;
      });
      for (const [name, r] of Object.entries(results)) {
        const shown = name + ': ' + JSON.stringify(r);
        assert.ok(r.first > 0.01 && r.second > 0.01, shown);
        assert.ok(r.between < r.first / 4, shown);
        assert.ok(r.after < 0.0005, shown);
        assert.ok(r.startsMs < 5, shown);
        assert.equal(r.ended, 1, shown);
      }
    }));

  it('renders songs far denser than the synthesizer can take without holding its audio thread', limit, () =>
    onPage(async (page) => {
      const results = await page.evaluate(async () => {
        const rate = 48000;
        const files = { fluidsynth: 'libfluidsynth-2.4.6.js', synthesizer: 'js-synthesizer.worklet.min.js',
                        worklet: 'synth-worklet.js' };
        // 100,000 notes on and off, all due at once, 9,999 plays: sent whole,
        // the worklet would send them all in one block, a play after a play.
        const count = 100000;
        const messages = new Uint32Array(count);
        for (let i = 0; i < count; ++i) messages[i] = (i % 2 ? 0x80 : 0x90) | ((i >> 1) % 128) << 8 | 100 << 16;
        const times = new Float64Array(count);
        const results = {};
        for (const [name, length] of [['no time', 0], ['a millisecond', 1]]) {
          const context = new OfflineAudioContext(2, rate, rate);
          const synth = await LopstrikeWeb.openSynth(context, files, LopstrikeWeb.fetchBytes('TimGM6mb.sf2'));
          await synth.command({ kind: 'events', messages, times, length, plays: 9999 });
          const started = performance.now();
          const out = (await context.startRendering()).getChannelData(0);
          await new Promise((r) => setTimeout(r, 50));  // the worklet's last words
          results[name] = { ms: performance.now() - started, ended: synth.ended,
                            heard: out.some((v) => Math.abs(v) > 0.01) };
        }
        return results;
      });
      const shown = JSON.stringify(results);
      // A song of no length plays once; one of a millisecond plays on.
      assert.equal(results['no time'].ended, 1, shown);
      assert.equal(results['a millisecond'].ended, 0, shown);
      for (const r of Object.values(results)) {
        assert.ok(r.heard, shown);
        assert.ok(r.ms < 20000, shown);  // a second of audio; sent whole, minutes
      }
    }));

  it('plays the game\'s own song in the page once the click started the audio, and stops it at once', limit, () =>
    onPage(async (page) => {
      await clickCanvas(page);
      let s = await waitForState(page, (x) => x.synth === 1 && x.songFile > 0, 'the synthesizer', 15000);
      assert.equal(await page.evaluate(() => lopstrikePage.program.ccall('check_song_file', 'number',
                                                                          ['string', 'number'], ['music/mc000.dat', 1])), 1);
      s = await waitForState(page, (x) => x.songLevel > 1000, 'the song to be heard', 5000);
      const playing = s.songLevel;
      await page.evaluate(() => lopstrikePage.program._check_song_stop());
      // Every note ends at once; what is left is the reverberation's tail.
      await sleep(300);
      assert.ok((await state(page)).songLevel < playing / 4, 'still loud after the stop');
      await waitForState(page, (x) => x.songLevel < 60, 'the tail to die away', 3000);
      await page.evaluate(() => lopstrikePage.program._check_song_events(1));
      await waitForState(page, (x) => x.songLevel > 100, 'the timed chord to be heard', 5000);
    }));

  it('keeps the high score in local storage, four bytes little-endian, across a reload', limit, () =>
    onPage(async (page) => {
      const call = (name, ...args) => page.evaluate((n, a) => lopstrikePage.program['_check_' + n](...a), name, args);
      assert.equal(await call('score_load'), -1, 'a fresh browser has no score');
      assert.equal(await call('score_save', 0x01020304), 1);
      assert.equal(await page.evaluate(() => localStorage.getItem('lopstrike:hiscore.dat')), '04030201');
      assert.equal(await call('score_save', 1234), 1);
      await page.reload({ waitUntil: 'load' });
      await waitForProgram(page, 1);
      assert.equal(await call('score_load'), 1234);
      assert.equal(await page.evaluate(() => localStorage.getItem('lopstrike:hiscore.dat')), 'd2040000');
    }));

  it('reads stored files as no file when storage is refused or damaged', limit, () =>
    onPage(async (page) => {
      const results = await page.evaluate(() => {
        const refusing = { getItem() { throw new Error('denied'); }, setItem() { throw new Error('full'); } };
        const damaged = { getItem: () => '0g12', setItem() {} };
        const odd = { getItem: () => '123', setItem() {} };
        const empty = { getItem: () => '', setItem() {} };
        return [refusing, damaged, odd, empty].map((store) => {
          const s = LopstrikeWeb.createStorage(store);
          return [s.read('hiscore.dat') && Array.from(s.read('hiscore.dat')), s.write('hiscore.dat', [1])];
        });
      });
      assert.deepEqual(results, [[null, false], [null, true], [null, true], [[], true]]);
    }));

  it('computes the particles bit for bit as the desktop build does', limit, () =>
    onPage(async (page) => {
      const wasm = await page.evaluate(() => lopstrikePage.program.UTF8ToString(lopstrikePage.program._check_particle_trace()));
      const trace = process.env.LOPSTRIKE_PARTICLE_TRACE;
      assert.ok(trace, 'LOPSTRIKE_PARTICLE_TRACE names the desktop build of the trace (make web-test sets it)');
      const native = execFileSync(trace, { encoding: 'utf8' });
      assert.equal(native.split('\n').length, 360 + 40 + 256 + 1);
      const lines = (text) => text.split('\n');
      const a = lines(wasm);
      const b = lines(native);
      const differ = a.findIndex((line, i) => line !== b[i]);
      assert.equal(differ, -1, 'first difference: browser "' + a[differ] + '", desktop "' + b[differ] + '"');
      assert.equal(a.length, b.length);
    }));

  it('refuses an allocation beyond memory with std::bad_alloc and runs on', limit, () =>
    onPage(async (page) => {
      const call = (bytes) => page.evaluate((n) => lopstrikePage.program._check_big_allocation(n), bytes);
      assert.equal(await call(16 << 20), 16);
      assert.equal(await call(0x7ff00000), -1);
      const before = (await state(page)).passes;
      await waitForState(page, (x) => x.passes > before + 2, 'frames after the refusal');
    }));

  it('shows a modal box with its caption and text, and the program waits for it', limit, () =>
    onPage(async (page) => {
      const shown = [];
      page.on('dialog', (d) => { shown.push([d.type(), d.message()]); d.accept(); });
      await page.evaluate(() => lopstrikePage.program.ccall('check_message_box', null, ['string'], ['FOPEN FAILED!']));
      assert.deepEqual(shown, [['alert', 'Error Message\n\nFOPEN FAILED!']]);
    }));
});
