// Input: the mouse read once a frame, the crosshair's position it moves and
// clamps, and the aim point the weapons shoot at. It knows only the platform
// and core; the game's screens draw the crosshair.
#pragma once
#include <cstdint>

#include "platform/mouse_device.h"

struct MouseState {
    int32_t lX, lY, lZ;
    uint8_t rgbButtons[4];  // left, right, middle, unused; down while 0x80 is set
};

// Where the crosshair may go, and the aim point's offset to its left.
constexpr int32_t kCrosshairMinX = 16, kCrosshairMaxX = 624, kCrosshairMinY = 0, kCrosshairMaxY = 455;
constexpr int32_t kAimOffsetX = 16;

extern plat::MouseDevice* mouseDevice;
extern MouseState mouseState;
extern int32_t crosshairX, crosshairY;
extern int32_t aimX, aimY;

void SetupMouse();
// One reading; the pointer is held to the window while holdPointer is true
// (in a game), free otherwise (on the title screen).
void UpdateMouse(bool holdPointer);
void ReleaseMouse();

inline bool ButtonDown(int button) { return (mouseState.rgbButtons[button] & 0x80) != 0; }
