// The mouse and Esc. The mouse is relative, as on the desktop: the first
// press on the canvas takes pointer lock, and movement counts only while the
// pointer is locked. Losing focus or visibility lets the mouse go. The browser
// uses Esc to leave pointer lock and may keep the key from the page, so a lock
// lost while the page still has focus counts as a press of Esc.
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

  function lock() {
    if (locked || !canvas.requestPointerLock) return;
    try {
      const asked = canvas.requestPointerLock();
      // Refusals (no focus, too soon after leaving) are normal: the next click tries again.
      if (asked && asked.catch) asked.catch(() => {});
    } catch (e) { /* refused the older way */ }
  }

  function release() {
    held = 0;
    escHeld = false;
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
  function readMouse() {
    const reading = { dx, dy, buttons: held | pressed };
    dx = 0;
    dy = 0;
    pressed = 0;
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
  }

  return { readMouse, readEscape, release, reset, isLocked: () => locked };
};
