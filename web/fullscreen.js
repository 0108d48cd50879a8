// Full screen for the canvas: the button beside it, a double click or a
// double tap on it. The picture keeps its 4:3 shape with black bars (the
// style's object-fit), and a phone is asked to turn to landscape. Esc or the
// browser's own gesture leaves it. These only ever enter full screen, so that
// quick shots on the canvas never take the player out of it.
var LopstrikeFullScreen = LopstrikeFullScreen || {};

LopstrikeFullScreen.doubleTapMs = 350;  // the most from one tap's end to the next's
LopstrikeFullScreen.tapMs = 250;        // a touch held longer is no tap
LopstrikeFullScreen.tapSlop = 40;       // CSS pixels between the two taps

LopstrikeFullScreen.attach = function (canvas, button) {
  'use strict';
  const F = LopstrikeFullScreen;
  if (!document.fullscreenEnabled || !canvas.requestFullscreen) {
    button.hidden = true;
    return;
  }

  function enter() {
    if (document.fullscreenElement) return;
    canvas.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      // Only phones and tablets turn; elsewhere the promise is refused.
      const orientation = screen.orientation;
      if (orientation && orientation.lock) return orientation.lock('landscape').catch(() => {});
      return undefined;
    }, (error) => console.warn('No full screen: ' + error.message));
  }

  button.addEventListener('click', enter);
  canvas.addEventListener('dblclick', enter);

  let touchStart = 0;
  let lastTap = null;
  canvas.addEventListener('touchstart', (e) => { if (e.touches.length === 1) touchStart = e.timeStamp; });
  canvas.addEventListener('touchend', (e) => {
    const t = e.changedTouches[0];
    if (e.touches.length || e.timeStamp - touchStart > F.tapMs) {
      lastTap = null;
      return;
    }
    const tap = { at: e.timeStamp, x: t.clientX, y: t.clientY };
    if (lastTap && tap.at - lastTap.at <= F.doubleTapMs &&
        Math.hypot(tap.x - lastTap.x, tap.y - lastTap.y) <= F.tapSlop) {
      lastTap = null;
      enter();
    } else {
      lastTap = tap;
    }
  });
};
