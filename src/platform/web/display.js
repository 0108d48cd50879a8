// The screen in the page: a canvas showing the game's 16-bit 5-6-5 back buffer
// (or a headless run's last 5-5-5 picture), either converted here (present)
// or by the program into the canvas's own words (show). The canvas keeps its
// 640x480 pixels; the page's style scales it.
var LopstrikeWeb = LopstrikeWeb || {};

LopstrikeWeb.createDisplay = function (canvas) {
  'use strict';
  // Every 5-6-5 value as an RGBA word (little-endian: red in the low byte),
  // widened as the desktop game writes its screenshots: c * 255 / max.
  const colors = new Uint32Array(65536);
  for (let p = 0; p < 65536; ++p) {
    const r = Math.floor(((p >> 11) & 31) * 255 / 31);
    const g = Math.floor(((p >> 5) & 63) * 255 / 63);
    const b = Math.floor((p & 31) * 255 / 31);
    colors[p] = (0xff000000 | (b << 16) | (g << 8) | r) >>> 0;
  }

  // The same for 5-5-5 (the top bit unused), made when a headless run's last
  // picture first needs it.
  let colors555 = null;
  function table555() {
    if (colors555) return colors555;
    colors555 = new Uint32Array(65536);
    for (let p = 0; p < 65536; ++p) {
      const r = Math.floor(((p >> 10) & 31) * 255 / 31);
      const g = Math.floor(((p >> 5) & 31) * 255 / 31);
      const b = Math.floor((p & 31) * 255 / 31);
      colors555[p] = (0xff000000 | (b << 16) | (g << 8) | r) >>> 0;
    }
    return colors555;
  }

  const context = canvas.getContext('2d', { alpha: false });
  let image = null;
  let words = null;
  let firstShown = null;  // page time of the first picture, for the start-up figure
  const spent = { presents: 0, ms: 0 };  // presenting's share of the page, for the benchmark

  let shown = null;  // the program's own picture of canvas words, read in place

  function open(width, height) {
    canvas.width = width;
    canvas.height = height;
    image = context.createImageData(width, height);
    words = new Uint32Array(image.data.buffer);
    shown = null;
    return true;
  }

  // `heap8` is the program's memory, `pixels` the byte offset there of a
  // whole picture of canvas words (red in the low byte), `heap32` the same
  // memory as words and `rects` the index there of `count` rectangles, each
  // x, y, width, height: only those are drawn. Making them took the program
  // `madeMs`, which counts as presenting.
  function show(heap8, pixels, heap32, rects, count, madeMs) {
    if (!image) return false;
    const began = performance.now();
    const width = image.width;
    const height = image.height;
    // A view of the program's memory goes stale when the memory grows.
    if (!shown || shown.data.buffer !== heap8.buffer || shown.data.byteOffset !== pixels)
      shown = new ImageData(new Uint8ClampedArray(heap8.buffer, pixels, width * height * 4), width, height);
    for (let i = 0; i < count; ++i) {
      const r = rects + 4 * i;
      context.putImageData(shown, 0, 0, heap32[r], heap32[r + 1], heap32[r + 2], heap32[r + 3]);
    }
    if (firstShown === null) firstShown = performance.now();
    ++spent.presents;
    spent.ms += performance.now() - began + (madeMs || 0);
    return true;
  }

  // `pixels` is a Uint16Array over the program's memory, `first` the index of
  // the top-left pixel and `pitch` the pixels from one row to the next.
  function present(pixels, first, pitch, rgb555) {
    if (!image) return false;
    const shades = rgb555 ? table555() : colors;
    const began = performance.now();
    const width = image.width;
    const height = image.height;
    let to = 0;
    for (let y = 0; y < height; ++y) {
      let from = first + y * pitch;
      const end = from + width;
      while (from < end) words[to++] = shades[pixels[from++]];
    }
    context.putImageData(image, 0, 0);
    if (firstShown === null) firstShown = performance.now();
    ++spent.presents;
    spent.ms += performance.now() - began;
    return true;
  }

  return { open, present, show, colors, spent, firstShownAt: () => firstShown };
};
