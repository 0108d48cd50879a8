// A static file server for the browser build, on 127.0.0.1 only: GET and
// HEAD of regular files below one folder, with the types a browser needs to
// run WebAssembly and audio worklets. `node server.js FOLDER [PORT]` serves
// until stopped; the web test starts it on a free port of its own.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.sf2': 'application/octet-stream',
  '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Resolves with the listening server; `log` hears of every request.
function serve(folder, port = 0, log = () => {}) {
  const root = fs.realpathSync(folder);
  const server = http.createServer((request, response) => {
    const finish = (status, headers, body) => {
      // The browser's own check for a new service worker says so in a header.
      const entry = { method: request.method, url: request.url, status };
      if (request.headers['service-worker']) entry.workerCheck = true;
      log(entry);
      response.writeHead(status, Object.assign({ 'Cache-Control': 'no-store' }, headers));
      response.end(request.method === 'HEAD' ? undefined : body);
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') return finish(405, {}, 'method not allowed\n');
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    } catch (e) {
      return finish(400, {}, 'bad request\n');
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    let real;
    try {
      real = fs.realpathSync(file);
    } catch (e) {
      return finish(404, {}, 'not found\n');
    }
    if (real !== root && !real.startsWith(root + path.sep)) return finish(404, {}, 'not found\n');
    fs.readFile(real, (error, body) => {
      if (error) return finish(404, {}, 'not found\n');
      const type = types[path.extname(real)] || 'application/octet-stream';
      finish(200, { 'Content-Type': type, 'Content-Length': body.length }, body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const folder = process.argv[2] || '.';
  serve(folder, Number(process.argv[3] || 8000)).then((server) => {
    console.log('Serving ' + folder + ' on http://127.0.0.1:' + server.address().port + '/');
  });
}
