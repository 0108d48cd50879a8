// The page bundle: the files a static host serves for the game (the browser
// build's site-files.txt) in one zip, index.html at its root. Every file the
// page fetches is renamed after a digest of its content (page.js becomes
// page.1a2b3c4d5e6f.js) and the quoted names in the page's scripts, style
// and index.html are rewritten to match, so a host or browser may cache
// those files for ever and a new release is still fetched whole. index.html
// and the licences keep their names: they are what people open; so does the
// service worker, which the browser checks for a new one under its name.
//   node web/bundle.js BUILD_WEB OUT.zip
'use strict';
const crypto = require('crypto');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// The service worker too: the browser looks for a new one under the old name.
const keepsName = (name) => name === 'index.html' || name === 'service-worker.js' || name.startsWith('licenses/');
const isText = (name) => /\.(html|js|css|json|webmanifest)$/.test(name);
// The times the zip records, whenever it is made: the same build gives the same bytes.
const fixedTime = new Date('2000-01-01T00:00:00Z');

const quoted = (name) => new RegExp('(["\'`])' + name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '\\1', 'g');

function digestName(name, bytes) {
  const digest = crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 12);
  const ext = path.extname(name);
  return name.slice(0, name.length - ext.length) + '.' + digest + ext;
}

// Every site file under its new name with its references rewritten; a name
// is known only once everything its file refers to has its own.
function rename(files) {
  const names = Object.keys(files);
  const refers = {};
  for (const name of names)
    refers[name] = isText(name) ? names.filter((n) => n !== name && quoted(n).test(files[name].toString('utf8'))) : [];
  const out = {};  // old name to { name, bytes }
  const visiting = new Set();
  function visit(name) {
    if (out[name]) return out[name];
    if (visiting.has(name)) throw new Error('the page files refer to each other in a circle through ' + name);
    visiting.add(name);
    let bytes = files[name];
    if (refers[name].length) {
      let text = bytes.toString('utf8');
      for (const other of refers[name]) {
        const to = keepsName(other) ? other : visit(other).name;
        text = text.replace(quoted(other), (m, q) => q + to + q);
      }
      bytes = Buffer.from(text, 'utf8');
    }
    visiting.delete(name);
    out[name] = { name: keepsName(name) ? name : digestName(name, bytes), bytes };
    return out[name];
  }
  for (const name of names) visit(name);
  // A renamed file nothing names would be lost to the page: its name is made
  // in code, or written some other way, and the bundle cannot follow it.
  for (const name of names)
    if (!keepsName(name) && !names.some((n) => refers[n].includes(name)))
      throw new Error(name + ' is named by no page file in quotes; the bundle cannot rename it');
  return Object.values(out);
}

function bundle(buildFolder, zipPath) {
  const list = fs.readFileSync(path.join(buildFolder, 'site-files.txt'), 'utf8').split('\n').filter(Boolean);
  const files = {};
  for (const name of list) files[name] = fs.readFileSync(path.join(buildFolder, name));
  const renamed = rename(files).sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  const stage = fs.mkdtempSync(path.join(os.tmpdir(), 'lopstrike-bundle-'));
  try {
    for (const { name, bytes } of renamed) {
      const file = path.join(stage, name);
      fs.mkdirSync(path.dirname(file), { recursive: true });
      fs.writeFileSync(file, bytes, { mode: 0o644 });
      fs.utimesSync(file, fixedTime, fixedTime);
    }
    const out = path.resolve(zipPath);
    fs.mkdirSync(path.dirname(out), { recursive: true });
    fs.rmSync(out, { force: true });
    // -X: no owners or extra times, -D: no folder entries; the zip's times are local.
    execFileSync('zip', ['-q', '-X', '-D', '-9', out + '.part', ...renamed.map((f) => f.name)],
                 { cwd: stage, env: Object.assign({}, process.env, { TZ: 'UTC' }), stdio: 'inherit' });
    fs.renameSync(out + '.part', out);
    return { zip: out, files: renamed.length, bytes: fs.statSync(out).size };
  } finally {
    fs.rmSync(stage, { recursive: true, force: true });
  }
}

module.exports = { bundle, digestName };

if (require.main === module) {
  if (process.argv.length !== 4) {
    console.error('usage: node web/bundle.js BUILD_WEB OUT.zip');
    process.exit(2);
  }
  const made = bundle(process.argv[2], process.argv[3]);
  console.log('Wrote ' + made.zip + ': ' + made.files + ' files, ' + made.bytes + ' bytes');
}
