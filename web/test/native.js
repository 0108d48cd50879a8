// The desktop build beside the page (build/lopstrike, or
// LOPSTRIKE_NATIVE_BUILD's), run headless on a script for its dump and
// screenshots, in a folder of its own.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const root = path.join(__dirname, '../..');
const nativeBuild = process.env.LOPSTRIKE_NATIVE_BUILD || path.join(root, 'build');

// The desktop game headless on `script`, in a folder of its own holding only
// the data (so no high score of another run is read), or only the files of
// `data` (names to bytes): the dump and every screenshot (`at F shot shot-F.bmp`),
// and with `record` the run's recording.
function runNative(script, data, { record = false } = {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lopstrike-native-'));
  try {
    if (data) {
      for (const [name, bytes] of Object.entries(data)) {
        fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
        fs.writeFileSync(path.join(folder, name), bytes);
      }
    } else {
      for (const part of ['gfx', 'sfx', 'music'])
        fs.symlinkSync(path.join(nativeBuild, 'data', part), path.join(folder, part));
    }
    fs.writeFileSync(path.join(folder, 'script.txt'), script);
    const args = ['--headless', '--script', 'script.txt', '--dump', 'dump.jsonl'];
    if (record) args.push('--record', 'recording.txt');
    execFileSync(path.join(nativeBuild, 'lopstrike'), args, { cwd: folder, stdio: ['ignore', 'ignore', 'inherit'] });
    const shots = {};
    for (const name of fs.readdirSync(folder).filter((n) => /^shot-.*\.bmp$/.test(n)).sort())
      shots[name] = fs.readFileSync(path.join(folder, name));
    const recording = record ? fs.readFileSync(path.join(folder, 'recording.txt'), 'utf8') : undefined;
    return { dump: fs.readFileSync(path.join(folder, 'dump.jsonl'), 'utf8'), shots, recording };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The desktop's replay of `recording` with a dump after each of `frames`:
// frame number to its dump, and the closing dump's line as written.
function replayNative(recording, frames = []) {
  const script = recording + frames.map((f) => 'at ' + f + ' dump\n').join('');
  const lines = runNative(script).dump.split('\n').filter((l) => l);
  const at = new Map();
  for (const line of lines.slice(0, -1)) {
    const d = JSON.parse(line);
    at.set(d.frame, d);
  }
  return { at, closing: lines[lines.length - 1] };
}

module.exports = { runNative, replayNative };
