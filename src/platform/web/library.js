// The C side's way into the browser's machine (machine.h declares these).
// The page hands each program the page's machine and the program's own clock
// and frames as Module.machine and Module.program. A JavaScript error must
// not unwind through the program, so each call that can throw is caught.
mergeInto(LibraryManager.library, {
  web_display_open: function (width, height) {
    return Module.machine.display.open(width, height) ? 1 : 0;
  },

  web_display_present: function (pixels, pitchBytes) {
    return Module.machine.display.present(HEAPU16, pixels >> 1, pitchBytes >> 1) ? 1 : 0;
  },

  web_display_present_rgb555: function (pixels, pitchBytes) {
    return Module.machine.display.present(HEAPU16, pixels >> 1, pitchBytes >> 1, true) ? 1 : 0;
  },

  web_display_show: function (pixels, rects, count, madeMs) {
    return Module.machine.display.show(HEAPU8, pixels, HEAP32, rects >> 2, count, madeMs) ? 1 : 0;
  },

  web_clock_ms: function () {
    return Module.program.clock();
  },

  // A finger becomes the movement that brings the crosshair under it, so the
  // reading asks the program where the crosshair is now (main_web.cpp).
  web_mouse_read: function (dx, dy) {
    const reading = Module.machine.input.readMouse(Module['_web_crosshair_x'] && Module['_web_crosshair_y'] ?
      () => ({ x: Module['_web_crosshair_x'](), y: Module['_web_crosshair_y']() }) : null);
    const clamp = (v) => Math.max(-2147483648, Math.min(2147483647, v | 0));
    HEAP32[dx >> 2] = clamp(reading.dx);
    HEAP32[dy >> 2] = clamp(reading.dy);
    return reading.buttons;
  },

  web_mouse_locked: function () {
    return Module.machine.input.isLocked() ? 1 : 0;
  },

  web_mouse_release: function () {
    Module.machine.input.release();
  },

  // The gamepad as seven whole numbers (gamepad_device.cpp).
  web_gamepad_read: function (state) {
    const g = Module.machine.gamepads.read();
    const values = [g.connected, g.stickX, g.stickY, g.leftTrigger, g.rightTrigger,
                    g.a | (g.b << 1) | (g.back << 2) | (g.start << 3)];
    for (let i = 0; i < values.length; ++i) HEAP32[(state >> 2) + i] = values[i] | 0;
    return g.connected ? 1 : 0;
  },

  web_escape_read: function () {
    return Module.machine.input.readEscape() ? 1 : 0;
  },

  web_frames_start: function (pass, context) {
    Module.program.frames.start(function () {
      {{{ makeDynCall('vi', 'pass') }}}(context);
    });
  },

  web_frames_stop: function () {
    Module.program.frames.stop();
  },

  web_game_screen: function (state) {
    Module.machine.gameScreen(state);
  },

  web_program_ended: function (code) {
    Module.machine.endProgram(code);
  },

  web_audio_running: function () {
    return Module.machine.audio.running() ? 1 : 0;
  },

  web_sound_create: function (slot, samples, count, length) {
    return Module.machine.sounds.create(slot, HEAPU8.subarray(samples, samples + count), length) ? 1 : 0;
  },

  web_sound_release: function (slot) {
    Module.machine.sounds.release(slot);
  },

  web_sound_set_rate: function (slot, rate) {
    return Module.machine.sounds.setRate(slot, rate) ? 1 : 0;
  },

  web_sound_set_volume: function (slot, attenuation) {
    return Module.machine.sounds.setVolume(slot, attenuation) ? 1 : 0;
  },

  web_sound_play: function (slot) {
    try {
      return Module.machine.sounds.play(slot) ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },

  web_sound_stop: function (slot) {
    Module.machine.sounds.stop(slot);
  },

  web_sound_status: function (slot) {
    return Module.machine.sounds.status(slot);
  },

  web_song_play_file: function (bytes, length, plays) {
    Module.machine.music.playFile(HEAPU8.subarray(bytes, bytes + length), plays);
  },

  web_song_play_events: function (messages, times, count, lengthMs, plays) {
    Module.machine.music.playEvents(HEAPU32.subarray(messages >> 2, (messages >> 2) + count),
                                    HEAPF64.subarray(times >> 3, (times >> 3) + count),
                                    lengthMs, plays);
  },

  web_song_stop: function () {
    Module.machine.music.stop();
  },

  web_synth_ready: function () {
    return Module.machine.music.ready() ? 1 : 0;
  },

  web_song_level: function () {
    const synth = Module.machine.music.synth();
    return synth ? Math.min(32767, Math.round(synth.peak * 32767)) : 0;
  },

  web_storage_read: function (name, buffer, capacity) {
    const bytes = Module.machine.storage.read(UTF8ToString(name));
    if (!bytes) return -1;
    HEAPU8.set(bytes.subarray(0, Math.min(capacity, bytes.length)), buffer);
    return bytes.length;
  },

  web_storage_write: function (name, bytes, length) {
    return Module.machine.storage.write(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length)) ? 1 : 0;
  },

  // A file of the program's file system kept in local storage: restored
  // before the program reads it, saved again whenever it has changed.
  web_file_restore__deps: ['$FS'],
  web_file_restore: function (path) {
    const name = UTF8ToString(path);
    const bytes = Module.machine.storage.read(name);
    if (!bytes) return 0;
    try {
      FS.writeFile(name, bytes);
      return 1;
    } catch (e) {
      return 0;
    }
  },

  web_file_keep__deps: ['$FS'],
  web_file_keep: function (path) {
    const name = UTF8ToString(path);
    let bytes;
    try {
      bytes = FS.readFile(name);
    } catch (e) {
      return 1;  // no file yet: nothing to keep
    }
    const kept = Module.machine.storage.read(name);
    if (kept && kept.length === bytes.length && kept.every((b, i) => b === bytes[i])) return 1;
    return Module.machine.storage.write(name, bytes) ? 1 : 0;
  },

  web_message_box: function (caption, text) {
    Module.machine.showMessage(UTF8ToString(caption), UTF8ToString(text));
  },
});
