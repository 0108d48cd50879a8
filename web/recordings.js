// Games to share: the link that saves the last game's recording, and a
// recording dropped on the page or chosen with the button, handed over to be
// played back. A dropped file is anyone's file: it is only ever handed to the
// game's own script reader, which checks every line of it, and a file too
// large for any recording is refused before it is read.
var LopstrikeRecordings = LopstrikeRecordings || {};

LopstrikeRecordings.largest = 64 * 1024 * 1024;  // some five hours of play

// `options.link` is the save link, `options.button` and `options.chooser` the
// button and file input for choosing a recording; `options.play(bytes)` plays
// one, `options.refuse(what)` hears of a file that cannot be (what: 'large'
// or 'unreadable').
LopstrikeRecordings.create = function (options) {
  'use strict';
  const link = options.link;
  let offered = null;  // { module, path, name }
  let url = null;

  function stamp(date) {
    const two = (n) => String(n).padStart(2, '0');
    return date.getFullYear() + '-' + two(date.getMonth() + 1) + '-' + two(date.getDate()) + '-' +
      two(date.getHours()) + two(date.getMinutes()) + two(date.getSeconds());
  }

  // The recording at `path` in `module`'s file system, as it stands when the
  // link is followed (a game over goes on being recorded until the title).
  function offer(module, path) {
    offered = { module, path, name: 'lopstrike-' + stamp(new Date()) + '.txt' };
    link.download = offered.name;
    link.hidden = false;
  }

  function withdraw() {
    offered = null;
    link.hidden = true;
  }

  link.addEventListener('click', (e) => {
    let bytes = null;
    try {
      bytes = offered && offered.module.FS.readFile(offered.path);
    } catch (error) { /* the program never wrote it */ }
    if (!bytes) {
      e.preventDefault();
      return;
    }
    if (url) URL.revokeObjectURL(url);
    url = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    link.href = url;
  });

  function take(file) {
    if (!file) return;
    if (file.size > LopstrikeRecordings.largest) {
      options.refuse('large');
      return;
    }
    file.arrayBuffer().then((buffer) => options.play(new Uint8Array(buffer)), () => options.refuse('unreadable'));
  }

  options.button.addEventListener('click', () => options.chooser.click());
  options.chooser.addEventListener('change', () => {
    take(options.chooser.files[0]);
    options.chooser.value = '';
  });
  const carriesFiles = (e) => e.dataTransfer && Array.from(e.dataTransfer.types || []).includes('Files');
  document.addEventListener('dragover', (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    take(e.dataTransfer.files[0]);
  });

  return { offer, withdraw, take };
};
