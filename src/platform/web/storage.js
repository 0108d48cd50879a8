// Small files kept in the browser's local storage, byte for byte, as hex
// text under "lopstrike:" and the file's name. A browser that refuses storage
// (private modes, quotas) reads as no file and fails every write.
var LopstrikeWeb = LopstrikeWeb || {};

LopstrikeWeb.createStorage = function (store) {
  'use strict';
  const prefix = 'lopstrike:';

  function area() {
    try { return store || window.localStorage; } catch (e) { return null; }
  }

  // The file's bytes, or null when there is none.
  function read(name) {
    const s = area();
    let text = null;
    try { text = s && s.getItem(prefix + name); } catch (e) { return null; }
    if (text === null || text === undefined || !/^([0-9a-f]{2})*$/.test(text)) return null;
    const bytes = new Uint8Array(text.length / 2);
    for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(text.substr(2 * i, 2), 16);
    return bytes;
  }

  function write(name, bytes) {
    const s = area();
    if (!s) return false;
    let text = '';
    for (const b of bytes) text += (b < 16 ? '0' : '') + b.toString(16);
    try {
      s.setItem(prefix + name, text);
      return true;
    } catch (e) {
      return false;
    }
  }

  return { read, write };
};
