// Each frame's inputs, from wherever the session takes them: the machine's
// clock, mouse and Esc key, a script's, or the built-in player's hand. What
// they give is what a recording holds.
#pragma once
#include <cstdint>

#include "platform/mouse_device.h"

namespace session {

// Milliseconds as a 32-bit count that wraps: the system's, or the script's
// virtual clock (`at F ticks`, else clock + (frame - 1) * step).
uint32_t TickCount();

// How far the clock has moved on in all the readings of TickCount so far, in
// milliseconds: each reading adds its unsigned difference from the one
// before, so the count does not wrap while the clock is read at least once
// every 49 days (the game reads it every frame).
uint64_t ClockTravel();

// The frame floor: returns once at least `minimumMs` have passed since the
// tick `since` was read. Scripted frames never wait (a replay keeps its
// recorded pace at the start of each pass instead).
void WaitUntilElapsed(uint32_t since, uint32_t minimumMs);

// True while Esc is held (or the script says so this frame).
bool IsEscapeHeld();

// One reading of the mouse: the device's, the script's movement, or the
// hand's when one is set (the device is still drained then, so that its
// movement does not pile up). False when the device is not acquired.
bool ReadMouseDevice(plat::MouseDevice* device, plat::MouseReading* reading);

// A hand other than the player's (the built-in player), set by the
// application; null gives the mouse back.
using Hand = void (*)(plat::MouseReading* reading);
void SetHand(Hand hand);

}  // namespace session
