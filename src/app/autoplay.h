// The built-in player: the game plays itself through the ordinary mouse path,
// for demos, soak runs and benchmarks.
#pragma once
#include "platform/mouse_device.h"

// Hands the mouse to the built-in player (or gives it back).
void EnableAutoplay(bool on);

// One reading of the player's hand, decided from what is on the screen now:
// a movement of at most 24 pixels on each axis, and the buttons.
void AutoplayReading(plat::MouseReading* reading);

// Forgets what the player was doing (a fresh run).
void ResetAutoplay();
