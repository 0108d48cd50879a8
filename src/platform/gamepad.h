// A standard gamepad beside the mouse: the left stick moves the crosshair,
// right trigger or A holds the left button, left trigger or B the right one,
// Start on the title holds the left button (which starts a game), and Back
// held for a second is Esc. Everything goes into the mouse reading and the
// Esc test, so scripts, recordings and dumps see a mouse and nothing else.
// Portable: each machine supplies ReadGamepadDevice (and Start/Stop).
#pragma once
#include <cstdint>

#include "platform/mouse_device.h"

namespace plat {

// One look at the gamepad, in SDL's game controller ranges.
struct GamepadInput {
    bool connected = false;
    int32_t stickX = 0, stickY = 0;             // left stick, -32768..32767, right and down positive
    int32_t leftTrigger = 0, rightTrigger = 0;  // 0..32767
    bool a = false, b = false, back = false, start = false;
};

// What carries over from one reading to the next.
struct GamepadTrack {
    int32_t restX = 0, restY = 0;  // movement under a pixel, in 1/256 pixel
    bool backDown = false;
    uint32_t backSince = 0;  // tick count when Back went down
};

constexpr int32_t kStickFull = 32767;
constexpr int32_t kStickDeadZone = 8000;     // a quarter of the way: a resting stick drifts less
constexpr int32_t kStickTopSpeed = 18;       // pixels a frame at full push: the screen in about 0.5 s
constexpr int32_t kTriggerPressed = 10000;   // a third of the way down
constexpr uint32_t kBackHoldMs = 1000;

// Movement for one frame with the stick at (x, y), in 1/256 pixel: none in
// the dead zone, then growing with the square of the push beyond it, at most
// kStickTopSpeed pixels in the stick's direction.
void StickSpeed(int32_t x, int32_t y, int32_t* fineX, int32_t* fineY);

// Adds one look at the gamepad to a mouse reading. `inGame` is true while a
// game is being played: Start then holds nothing.
void AddGamepad(const GamepadInput& in, bool inGame, GamepadTrack* track, MouseReading* reading);

// True once Back has been held for kBackHoldMs, as of the tick count `now`.
bool BackHeldLong(const GamepadInput& in, uint32_t now, GamepadTrack* track);

// The machine's gamepad, for the mouse reading and the Esc test (gamepad.cpp
// keeps the track between them).
void AddGamepadToReading(MouseReading* reading, bool inGame);
bool GamepadAsksToEnd();
void ForgetGamepad();

// Supplied by each machine: false when no gamepad is there.
bool ReadGamepadDevice(GamepadInput* in);

}  // namespace plat
