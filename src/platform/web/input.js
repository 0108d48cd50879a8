// The mouse, the fingers and Esc. The mouse is relative, as on the desktop: the
// first press on the canvas takes pointer lock, and movement counts only while
// the pointer is locked. Losing focus or visibility lets the mouse go. The
// browser uses Esc to leave pointer lock and may keep the key from the page, so
// a lock lost while the page still has focus counts as a press of Esc.
//
// Fingers go through the same reading as the mouse, so a game played by touch
// is recorded and replayed as one played with a mouse. The first finger down
// aims: each reading holds the movement that brings the crosshair's centre
// under it (the game clamps that as it clamps any mouse movement) and the left
// button while it is down. Any further finger holds the right button while it
// is down, so a second finger's tap fires the shotgun at the crosshair
// without the aim being let go.
var LopstrikeWeb = LopstrikeWeb || {};

LopstrikeWeb.createInput = function (canvas) {
  'use strict';
  const buttonBits = { 0: 1, 2: 2, 1: 4 };  // left, right, middle
  let dx = 0;
  let dy = 0;
  let held = 0;
  let pressed = 0;  // pressed since the last reading, so no click goes unseen
  let escHeld = false;
  let escPressed = false;
  let locked = false;
  let letGo = false;  // we released the lock ourselves

  let aimFinger = null;     // the identifier of the finger that aims
  let aimAt = null;         // where it is, or was last, on the picture
  let aimWanted = false;    // the next reading brings the crosshair to aimAt
  const otherFingers = new Set();
  let fingerPressed = 0;    // as `pressed`, for fingers
  // A touch makes the readings the player's from the reading after the one
  // that first sees it, so that in a game the touch that comes back after the
  // page lost focus fires nothing, as the click that takes the lock back.
  let touchSeen = false;
  let touchArmed = false;
  let touchEngaged = false;

  function lock() {
    if (locked || !canvas.requestPointerLock) return;
    try {
      const asked = canvas.requestPointerLock();
      // Refusals (no focus, too soon after leaving) are normal: the next click tries again.
      if (asked && asked.catch) asked.catch(() => {});
    } catch (e) { /* refused the older way */ }
  }

  function forgetFingers() {
    aimFinger = null;
    aimWanted = false;
    otherFingers.clear();
    fingerPressed = 0;
    touchSeen = touchArmed = touchEngaged = false;
  }

  function release() {
    held = 0;
    escHeld = false;
    forgetFingers();
    if (!locked) return;
    letGo = true;
    document.exitPointerLock();
  }

  function onLockChange() {
    const now = document.pointerLockElement === canvas;
    if (locked && !now && !letGo && document.hasFocus() && !document.hidden) escPressed = true;
    if (!now) held = 0;
    locked = now;
    letGo = false;
  }

  // The picture's pixel under a point of the page. The picture keeps its
  // shape inside the canvas's box, with bars around it in full screen.
  function pictureAt(clientX, clientY) {
    const box = canvas.getBoundingClientRect();
    const scale = Math.min(box.width / canvas.width, box.height / canvas.height);
    const left = box.left + (box.width - canvas.width * scale) / 2;
    const top = box.top + (box.height - canvas.height * scale) / 2;
    return { x: Math.floor((clientX - left) / scale), y: Math.floor((clientY - top) / scale) };
  }

  function onTouchStart(e) {
    e.preventDefault();  // no mouse events, scrolling, zooming or selection from it
    canvas.focus();
    for (const t of e.changedTouches) {
      if (aimFinger === null) {
        aimFinger = t.identifier;
        aimAt = pictureAt(t.clientX, t.clientY);
        aimWanted = true;
        fingerPressed |= 1;
      } else {
        otherFingers.add(t.identifier);
        fingerPressed |= 2;
      }
    }
    touchSeen = true;
  }

  function onTouchMove(e) {
    e.preventDefault();
    for (const t of e.changedTouches) {
      if (t.identifier !== aimFinger) continue;
      aimAt = pictureAt(t.clientX, t.clientY);
      aimWanted = true;
    }
  }

  // A finger lifted: its last place still counts for the next reading.
  function onTouchEnd(e) {
    e.preventDefault();
    for (const t of e.changedTouches) {
      if (t.identifier === aimFinger) aimFinger = null;
      otherFingers.delete(t.identifier);
    }
  }

  canvas.addEventListener('mousedown', (e) => {
    e.preventDefault();
    canvas.focus();
    lock();
    const bit = buttonBits[e.button] || 0;
    held |= bit;
    pressed |= bit;
  });
  window.addEventListener('mouseup', (e) => { held &= ~(buttonBits[e.button] || 0); });
  document.addEventListener('mousemove', (e) => {
    if (!locked) return;
    dx += e.movementX;
    dy += e.movementY;
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('touchstart', onTouchStart, { passive: false });
  canvas.addEventListener('touchmove', onTouchMove, { passive: false });
  canvas.addEventListener('touchend', onTouchEnd, { passive: false });
  canvas.addEventListener('touchcancel', onTouchEnd, { passive: false });
  document.addEventListener('pointerlockchange', onLockChange);
  window.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    escHeld = true;
    escPressed = true;
  });
  window.addEventListener('keyup', (e) => { if (e.key === 'Escape') escHeld = false; });
  window.addEventListener('blur', release);
  document.addEventListener('visibilitychange', () => { if (document.hidden) release(); });

  // Movement since the previous reading; buttons held now or pressed since.
  // `crosshair`, when given, tells where the crosshair's centre is now.
  function readMouse(crosshair) {
    let x = dx;
    let y = dy;
    if (aimWanted && crosshair) {
      const at = crosshair();
      x += aimAt.x - at.x;
      y += aimAt.y - at.y;
    }
    // A finger that stays down keeps the crosshair under it, wherever the
    // game put the crosshair meanwhile (a game's start puts it in the middle).
    aimWanted = aimFinger !== null;
    const fingers = (aimFinger !== null ? 1 : 0) | (otherFingers.size ? 2 : 0);
    const reading = { dx: x, dy: y, buttons: held | pressed | fingers | fingerPressed };
    dx = 0;
    dy = 0;
    pressed = 0;
    fingerPressed = 0;
    touchEngaged = touchArmed;
    touchArmed = touchSeen;
    return reading;
  }

  function readEscape() {
    const down = escHeld || escPressed;
    escPressed = false;
    return down;
  }

  function reset() {
    dx = dy = held = pressed = 0;
    escHeld = escPressed = false;
    forgetFingers();
  }

  return { readMouse, readEscape, release, reset, pictureAt, isLocked: () => locked || touchEngaged };
};
