// The mouse reading, the same on every machine: movement since the previous
// reading and the buttons held now or pressed since, so that a click that
// comes and goes between two readings is still seen. The machine says where
// the pointer is (input_machine.h).
#include "platform/gamepad.h"
#include "platform/input_machine.h"
#include "platform/mouse_device.h"

namespace plat {

struct MouseDevice {
    bool acquired = false;
};

namespace {
MouseDevice theMouse;
bool leftFree = false;   // the readings are not the player's mouse
bool gameWants = false;  // a game is being played: the pointer is wanted
uint8_t swallowed = 0;   // buttons of the click that took the pointer back
uint8_t latched = 0;     // pressed since the last reading
}  // namespace

void NoteMouseButtonsPressed(uint8_t buttons) { latched = uint8_t(latched | (buttons & 7)); }
void SwallowMouseButtons(uint8_t buttons) { swallowed = buttons; }
uint8_t LatchedMouseButtons() { return latched; }
bool PointerWantedForGame() { return gameWants; }
bool PointerLeftFree() { return leftFree; }

void ForgetPointerWish() {
    gameWants = false;
    swallowed = 0;
}

void LeavePointerFree(bool free) {
    leftFree = free;
    MachinePointerLeftFree(free);
}

bool StartInputSystem() { return true; }

MouseDevice* OpenMouseDevice() {
    theMouse = MouseDevice{};
    latched = 0;
    return &theMouse;
}

bool SetMouseBackgroundAccess(MouseDevice* device) { return device != nullptr; }
bool SetMouseRelativeFormat(MouseDevice* device) { return device != nullptr; }

bool AcquireMouse(MouseDevice* device) {
    if (!device) return false;
    device->acquired = true;
    MachineMouseAcquired();
    latched = 0;
    return true;
}

void HoldPointer(MouseDevice* device, bool hold) {
    if (!device) return;
    const bool was = gameWants;
    gameWants = hold;
    MachinePointerWish(was, hold);
}

namespace {

void ReadPlayersMouse(MouseReading* reading) {
    MachineMouse mouse;
    ReadMachineMouse(&mouse);
    uint8_t buttons = uint8_t((mouse.held | latched) & 7);
    latched = 0;
    if (mouse.away) {
        if (mouse.swallowHeld) swallowed = buttons;
        return;
    }
    swallowed &= buttons;  // a button let go is the player's again
    buttons &= uint8_t(~swallowed);
    reading->dx = mouse.dx;
    reading->dy = mouse.dy;
    if (buttons & 1) reading->buttons[0] = 0x80;
    if (buttons & 2) reading->buttons[1] = 0x80;
    if (buttons & 4) reading->buttons[2] = 0x80;
}

}  // namespace

bool ReadMouseDevice(MouseDevice* device, MouseReading* reading) {
    *reading = MouseReading{};
    if (!IsMouseAcquired(device)) return false;
    ReadPlayersMouse(reading);
    // A gamepad needs no pointer hold: it plays beside the mouse or without it.
    AddGamepadToReading(reading, gameWants);
    return true;
}

bool IsMouseAcquired(const MouseDevice* device) { return device && device->acquired; }

void UnacquireMouse(MouseDevice* device) {
    if (!device) return;
    device->acquired = false;
    MachineMouseUnacquired();
}

void CloseMouseDevice(MouseDevice*) {}

}  // namespace plat
