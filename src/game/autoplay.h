// The built-in player: the game plays itself through the ordinary mouse path,
// for demos, soak runs and benchmarks. The application hands its readings to
// the session in place of the mouse's.
#pragma once
#include <cstdint>

#include "platform/mouse_device.h"

// One reading of the player's hand, decided from what is on the screen now:
// a movement of at most 24 pixels on each axis, and the buttons.
void AutoplayReading(plat::MouseReading* reading);

// Forgets what the player was doing (a fresh run). The player plans from the
// tick each frame began with, kept by the shell at frameStart (reading the
// clock itself would add a read the game never made).
void ResetAutoplay(const uint32_t* frameStart);
