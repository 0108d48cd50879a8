// The mouse in the page: relative movement while the canvas holds pointer
// lock, which the first press on it takes, or while the player plays by touch
// (input.js). During a game the lock is wanted; once it is lost (Esc, focus
// or visibility gone) readings give no movement and no buttons until a click
// or a touch takes it back, and that click or touch fires nothing. The lock
// is given back when a game ends.
#include "platform/mouse_device.h"

#include "platform/gamepad.h"
#include "platform/web/machine.h"

namespace plat {

struct MouseDevice {
    bool acquired = false;
};

namespace {
MouseDevice theMouse;
bool leftFree = false;  // the readings are not the player's mouse
bool gameWants = false;
uint8_t swallowed = 0;  // buttons of the click that took the lock back
}  // namespace

void LeavePointerFree(bool free) {
    leftFree = free;
    if (free) web_mouse_release();
}

bool StartInputSystem() { return true; }

MouseDevice* OpenMouseDevice() {
    theMouse = MouseDevice{};
    return &theMouse;
}

bool SetMouseBackgroundAccess(MouseDevice* device) { return device != nullptr; }
bool SetMouseRelativeFormat(MouseDevice* device) { return device != nullptr; }

bool AcquireMouse(MouseDevice* device) {
    if (!device) return false;
    device->acquired = true;
    int32_t ignoredX, ignoredY;
    web_mouse_read(&ignoredX, &ignoredY);  // forget what was done before
    return true;
}

void HoldPointer(MouseDevice* device, bool hold) {
    if (!device) return;
    // The title screen keeps the lock the starting click took; only the end
    // of a game gives it back.
    if (gameWants && !hold && !leftFree) web_mouse_release();
    gameWants = hold;
}

namespace {
void ReadPlayersMouse(MouseReading* reading) {
    int32_t dx = 0, dy = 0;
    uint8_t buttons = uint8_t(web_mouse_read(&dx, &dy) & 7);
    if (leftFree) return;
    if (gameWants && !web_mouse_locked()) {
        swallowed = buttons;
        return;
    }
    swallowed &= buttons;  // a button let go is the player's again
    buttons &= uint8_t(~swallowed);
    reading->dx = dx;
    reading->dy = dy;
    if (buttons & 1) reading->buttons[0] = 0x80;
    if (buttons & 2) reading->buttons[1] = 0x80;
    if (buttons & 4) reading->buttons[2] = 0x80;
}
}  // namespace

bool ReadMouseDevice(MouseDevice* device, MouseReading* reading) {
    *reading = MouseReading{};
    if (!IsMouseAcquired(device)) return false;
    ReadPlayersMouse(reading);
    // A gamepad needs no pointer lock: it plays without the mouse ever clicked.
    AddGamepadToReading(reading, gameWants);
    return true;
}

bool IsMouseAcquired(const MouseDevice* device) { return device && device->acquired; }

void UnacquireMouse(MouseDevice* device) {
    if (!device) return;
    device->acquired = false;
    gameWants = false;
    swallowed = 0;
    web_mouse_release();
}

void CloseMouseDevice(MouseDevice*) {}

}  // namespace plat
