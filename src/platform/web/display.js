// The screen in the page: a canvas showing the game's 16-bit 5-6-5 back buffer
// (or a headless run's last 5-5-5 picture).
// The canvas keeps its 640x480 pixels; the page's style scales it.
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

  function open(width, height) {
    canvas.width = width;
    canvas.height = height;
    image = context.createImageData(width, height);
    words = new Uint32Array(image.data.buffer);
    return true;
  }

  // `pixels` is a Uint16Array over the program's memory, `first` the index of
  // the top-left pixel and `pitch` the pixels from one row to the next.
  function present(pixels, first, pitch, rgb555) {
    if (!image) return false;
    const shades = rgb555 ? table555() : colors;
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
    return true;
  }

  return { open, present, colors, firstShownAt: () => firstShown };
};
