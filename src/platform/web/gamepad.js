// Gamepads in the page: the first one the browser gives in its standard
// mapping, looked at once a reading (navigator.getGamepads holds the state of
// that moment), so a pad plugged in or out is taken or dropped at the next
// reading with no event to wait for. Browsers show a pad to the page only
// after one of its buttons has been pressed.
var LopstrikeWeb = LopstrikeWeb || {};

LopstrikeWeb.createGamepads = function () {
  'use strict';
  // The standard mapping's places.
  const A = 0, B = 1, leftTrigger = 6, rightTrigger = 7, back = 8, start = 9;
  const none = { connected: false, stickX: 0, stickY: 0, leftTrigger: 0, rightTrigger: 0,
                 a: false, b: false, back: false, start: false };

  function pads() {
    try {
      return navigator.getGamepads ? Array.from(navigator.getGamepads() || []) : [];
    } catch (e) {
      return [];  // a page the browser keeps from gamepads
    }
  }

  // -1..1 (or 0..1) as SDL's whole counts, held in range.
  const counts = (v, low) => Math.max(low, Math.min(32767, Math.round((Number(v) || 0) * 32767)));
  const pressed = (p, i) => !!(p.buttons[i] && p.buttons[i].pressed);
  const value = (p, i) => (p.buttons[i] ? p.buttons[i].value : 0);

  function read() {
    const p = pads().find((g) => g && g.connected && g.mapping === 'standard');
    if (!p) return none;
    return {
      connected: true,
      stickX: counts(p.axes[0], -32768),
      stickY: counts(p.axes[1], -32768),
      leftTrigger: counts(value(p, leftTrigger), 0),
      rightTrigger: counts(value(p, rightTrigger), 0),
      a: pressed(p, A), b: pressed(p, B), back: pressed(p, back), start: pressed(p, start),
    };
  }

  return { read };
};
