// Writes FOLDER/service-worker.js from service-worker.in.js with the files the
// game's page needs and the build's name. The files are the site's
// (FOLDER/site-files.txt, the page build's own list, which the page bundle
// takes too) but the licences and the worker itself; the name is a hash of
// their names and bytes, so that a change to any of them makes a new cache.
// The page bundle renames the listed files in the worker as in every page
// file, and the worker keeps its own name.
//   node write-service-worker.js FOLDER
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const worker = 'service-worker.js';

function cachedFilesOf(folder) {
  return fs.readFileSync(path.join(folder, 'site-files.txt'), 'utf8').split('\n')
    .filter((name) => name && name !== worker && !name.startsWith('licenses/'))
    .sort();
}

function buildName(folder, names) {
  const hash = crypto.createHash('sha256');
  for (const name of names) {
    const bytes = fs.readFileSync(path.join(folder, name));
    hash.update(name + '\0' + bytes.length + '\0');
    hash.update(bytes);
  }
  return 'lopstrike-' + hash.digest('hex').slice(0, 16);
}

function writeServiceWorker(folder) {
  const names = cachedFilesOf(folder);
  if (!names.includes('index.html')) throw new Error(folder + ' has no index.html');
  const template = fs.readFileSync(path.join(__dirname, 'service-worker.in.js'), 'utf8');
  const text = template.replace('@BUILD@', buildName(folder, names))
    .replace('@FILES@', JSON.stringify(names, null, 2));
  const out = path.join(folder, worker);
  fs.writeFileSync(out + '.part', text);
  fs.renameSync(out + '.part', out);
  return names;
}

module.exports = { writeServiceWorker, cachedFilesOf };

if (require.main === module) {
  if (process.argv.length !== 3) {
    console.error('usage: node write-service-worker.js FOLDER');
    process.exit(2);
  }
  try {
    writeServiceWorker(process.argv[2]);
  } catch (error) {
    console.error('write-service-worker: ' + error.message);
    process.exit(1);
  }
}
