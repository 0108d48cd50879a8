// The browser's machine as the program sees it: the calls of library.js.
// Results are 1 for success and 0 for failure unless said otherwise.
#pragma once
#include <cstdint>

extern "C" {

// The canvas takes the back buffer's size; present shows a 5-6-5 picture of
// that size whose rows are `pitchBytes` apart.
int32_t web_display_open(int32_t width, int32_t height);
int32_t web_display_present(const uint16_t* pixels, int32_t pitchBytes);
// The same for a 5-5-5 picture.
int32_t web_display_present_rgb555(const uint16_t* pixels, int32_t pitchBytes);
// The canvas takes `count` rectangles (x, y, width, height each) of a picture
// of its size already in its own RGBA words, red in the low byte; making them
// took `madeMs` (for the page's figures).
int32_t web_display_show(const uint32_t* pixels, const int32_t* rects, int32_t count, double madeMs);

// Milliseconds since the program started, wrapping at 2^32.
uint32_t web_clock_ms();

// Movement since the previous reading and the buttons held now or pressed
// since then: bit 0 left, bit 1 right, bit 2 middle. Movement counts only
// while the pointer is locked (from the first press on the canvas). A finger
// on the canvas reads as the movement that brings the crosshair under it,
// with the left button held, and any further finger as the right button;
// the program gives the crosshair's centre with web_crosshair_x and _y.
int32_t web_mouse_read(int32_t* dx, int32_t* dy);
// 1 while the readings are the player's: the pointer is locked, or the
// player plays by touch (from the reading after the first touch on).
int32_t web_mouse_locked();
void web_mouse_release();
// The first standard gamepad: connected (0 or 1), the left stick's x and y
// (-32768..32767), the left and right triggers (0..32767), and the buttons
// (bit 0 A, 1 B, 2 Back, 3 Start), into `state`[0..5]. Returns connected.
int32_t web_gamepad_read(int32_t* state);
// 1 when Esc is held or was pressed since the previous reading; leaving
// pointer lock with it counts as a press.
int32_t web_escape_read();

// `pass` runs once per display frame, never sooner than 15 ms after the
// previous pass began, until web_frames_stop.
void web_frames_start(void (*pass)(void* context), void* context);
void web_frames_stop();
// The game shows another screen: 0 the title, 1 a game, 2 the statistics
// after it (the page then offers to save the game's recording).
void web_game_screen(int32_t state);
// The program is over: the page says so and offers to start it again.
void web_program_ended(int32_t code);

// 1 once the first click has started the audio.
int32_t web_audio_running();

// Sound slots of 8-bit unsigned mono samples, played at 11025 per second
// until a rate is set; the volume is an attenuation in hundredths of a
// decibel (0 full, negative quieter). Status: 1 while heard, 0 when not,
// -1 for an empty slot. A slot's sound lasts `length` samples, of which the
// first `count` are given: the rest is silence.
int32_t web_sound_create(int32_t slot, const uint8_t* samples, int32_t count, int32_t length);
void web_sound_release(int32_t slot);
int32_t web_sound_set_rate(int32_t slot, int32_t samplesPerSecond);
int32_t web_sound_set_volume(int32_t slot, int32_t attenuation);
int32_t web_sound_play(int32_t slot);
void web_sound_stop(int32_t slot);
int32_t web_sound_status(int32_t slot);

// One song at a time, `plays` times in a row; a new song or a stop ends the
// one playing at once. Either a Standard MIDI File for the synthesizer's own
// player, or MIDI messages (status | data1 << 8 | data2 << 16) each due
// `times[i]` ms after the start of a song `lengthMs` long.
void web_song_play_file(const uint8_t* bytes, int32_t length, int32_t plays);
void web_song_play_events(const uint32_t* messages, const double* times, int32_t count,
                          double lengthMs, int32_t plays);
void web_song_stop();
// 1 once the soundfont is loaded; the loudest recent sample, 0 to 32767.
int32_t web_synth_ready();
int32_t web_song_level();

// Stored files by name: read gives the stored length (copying at most
// `capacity` bytes) or -1 when there is none.
int32_t web_storage_read(const char* name, uint8_t* buffer, int32_t capacity);
int32_t web_storage_write(const char* name, const uint8_t* bytes, int32_t length);
// A file of the program's own file system kept in storage: restore writes
// the stored copy to `path` (0 when there is none); keep stores the file
// again when it differs from the stored copy.
int32_t web_file_restore(const char* path);
int32_t web_file_keep(const char* path);

// A modal box; returns once it is closed.
void web_message_box(const char* caption, const char* text);

}  // extern "C"
