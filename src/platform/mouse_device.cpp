#include "platform/mouse_device.h"

#include <SDL.h>

#include "platform/gamepad.h"
#include "platform/platform_state.h"
#include "platform/window_events.h"

namespace plat {

struct MouseDevice {
    bool acquired = false;
};

namespace {
MouseDevice theMouse;
bool leftFree = false;  // the readings are not the player's mouse

// Whether the pointer is held for the game (SDL's relative mode: hidden,
// confined, every movement the game's) or free for the desktop.
struct PointerHold {
    bool gameWants = false;     // a game is being played
    bool held = false;
    bool awaitingClick = false;  // let go on a focus loss; a click takes it back
    bool focusLost = false;      // noted by the event watch since the last update
    bool clicked = false;        // likewise, a button pressed in the window
    bool freeForGood = false;
    uint8_t swallowed = 0;  // buttons of the click that took the pointer back
};
PointerHold pointer;

uint8_t ButtonBits(Uint32 mask) {
    return uint8_t(((mask & SDL_BUTTON_LMASK) ? 1 : 0) | ((mask & SDL_BUTTON_RMASK) ? 2 : 0) |
                   ((mask & SDL_BUTTON_MMASK) ? 4 : 0));
}

bool ReadsRealMouse() { return theMouse.acquired && !leftFree; }

bool WindowFocused() {
    SDL_Window* w = CurrentSdlWindow();
    return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS);
}

bool PointerWanted() {
    if (!ReadsRealMouse() || pointer.freeForGood) return false;
    return pointer.gameWants || IsFullScreen(CurrentSdlWindow());
}

void SetHeld(bool held) {
    if (held == pointer.held) return;
    SDL_SetRelativeMouseMode(held ? SDL_TRUE : SDL_FALSE);
    pointer.held = held;
    int ignoredX, ignoredY;
    SDL_GetRelativeMouseState(&ignoredX, &ignoredY);  // movement across the change is no aim
}

void ReadRealMouse(MouseReading* reading) {
    SDL_PumpEvents();
    UpdatePointerHold();
    int dx = 0, dy = 0;
    uint8_t buttons = ButtonBits(SDL_GetRelativeMouseState(&dx, &dy));
    // Away from the game (no focus, or waiting for the click that takes the
    // pointer back) the mouse is the desktop's: no movement, no buttons.
    if (!WindowFocused() || (PointerWanted() && !pointer.held)) return;
    pointer.swallowed &= buttons;  // a button let go is the player's again
    buttons &= uint8_t(~pointer.swallowed);
    reading->dx = dx;
    reading->dy = dy;
    if (buttons & 1) reading->buttons[0] = 0x80;
    if (buttons & 2) reading->buttons[1] = 0x80;
    if (buttons & 4) reading->buttons[2] = 0x80;
}

}  // namespace

void NoteFocusLost() { pointer.focusLost = true; }
void NoteClickInWindow() { pointer.clicked = true; }

void UpdatePointerHold() {
    if (!RealWindowMade()) return;  // a window that shows nothing has no pointer
    const bool wanted = PointerWanted();
    const bool focused = WindowFocused();
    if (pointer.focusLost || !focused) {
        if (wanted && pointer.focusLost) pointer.awaitingClick = true;
        pointer.focusLost = false;
        SetHeld(false);
    }
    if (!wanted) {
        pointer.awaitingClick = false;
        pointer.swallowed = 0;
        SetHeld(false);
    } else if (focused && !pointer.held) {
        if (!pointer.awaitingClick) {
            SetHeld(true);
        } else if (pointer.clicked) {
            // The click that takes the pointer back during a game only does that.
            pointer.awaitingClick = false;
            if (pointer.gameWants) pointer.swallowed = ButtonBits(SDL_GetMouseState(nullptr, nullptr));
            SetHeld(true);
        }
    }
    if (focused) pointer.clicked = false;
}

void FreePointerForGood() {
    pointer.freeForGood = true;
    if (RealWindowMade()) SetHeld(false);
}

void LeavePointerFree(bool free) { leftFree = free; }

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
    UpdatePointerHold();
    if (RealWindowMade()) {
        int ignoredX, ignoredY;
        SDL_GetRelativeMouseState(&ignoredX, &ignoredY);  // forget movement made before
    }
    return true;
}

void HoldPointer(MouseDevice* device, bool hold) {
    if (!device) return;
    pointer.gameWants = hold;
    UpdatePointerHold();
}

bool ReadMouseDevice(MouseDevice* device, MouseReading* reading) {
    *reading = MouseReading{};
    if (!IsMouseAcquired(device)) return false;
    ReadRealMouse(reading);
    AddGamepadToReading(reading, pointer.gameWants);
    return true;
}

bool IsMouseAcquired(const MouseDevice* device) { return device && device->acquired; }

void UnacquireMouse(MouseDevice* device) {
    if (!device) return;
    device->acquired = false;
    if (RealWindowMade()) SetHeld(false);
}

void CloseMouseDevice(MouseDevice*) {}

}  // namespace plat
