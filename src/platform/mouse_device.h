// The system mouse, read as movement since the previous reading.
#pragma once
#include <cstdint>

namespace plat {

struct MouseReading {
    int32_t dx = 0, dy = 0;
    uint8_t buttons[4] = {0, 0, 0, 0};  // left, right, middle, unused; 0x80 while held
};

struct MouseDevice;  // opaque

// The input system the mouse device comes from.
bool StartInputSystem();
MouseDevice* OpenMouseDevice();
bool SetMouseBackgroundAccess(MouseDevice* device);
bool SetMouseRelativeFormat(MouseDevice* device);
bool AcquireMouse(MouseDevice* device);
// True while a game is being played. A window then holds the pointer (hidden,
// confined, all its movement the game's) and frees it again on the title
// screen; full screen holds it throughout. Either way it is let go the moment
// the window loses focus, and readings give no movement and no buttons until
// the player clicks into the window again; during a game that click only
// takes the pointer back and fires nothing.
void HoldPointer(MouseDevice* device, bool hold);
// While the game's readings come from another hand than the player's, the
// pointer is never held.
void LeavePointerFree(bool free);
// Movement since the previous reading, one count per pixel, and the held
// buttons. False (and nothing read) when the device is not acquired.
bool ReadMouseDevice(MouseDevice* device, MouseReading* reading);
bool IsMouseAcquired(const MouseDevice* device);
void UnacquireMouse(MouseDevice* device);

void CloseMouseDevice(MouseDevice* device);

}  // namespace plat
