#include "platform/mouse_device.h"

#include <SDL.h>

#include "platform/platform_state.h"
#include "platform/recorder.h"
#include "platform/window_events.h"

namespace plat {

struct MouseDevice {
    bool acquired = false;
};

namespace {
MouseDevice theMouse;
bool mouseOpen = false;
MouseSource mouseSource = nullptr;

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

// Only the player's own mouse is held: replays and the built-in player read
// theirs from elsewhere.
bool ReadsRealMouse() { return mouseOpen && theMouse.acquired && !IsScripted() && !mouseSource; }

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

void ReadScriptedMouse(MouseReading* reading) {
    HeadlessState& h = Headless();
    auto clampCount = [](int64_t v) {
        return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    };
    reading->dx = clampCount(h.pendingX);
    reading->dy = clampCount(h.pendingY);
    h.pendingX = h.pendingY = 0;
    if (h.heldButtons & 1) reading->buttons[0] = 0x80;
    if (h.heldButtons & 2) reading->buttons[1] = 0x80;
    if (h.heldButtons & 4) reading->buttons[2] = 0x80;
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
    if (IsHeadless()) return;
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
    if (!IsHeadless()) SetHeld(false);
}

void SetMouseSource(MouseSource source) { mouseSource = source; }

bool StartInputSystem() { return !StepFails("input"); }

MouseDevice* OpenMouseDevice() {
    if (StepFails("mouse")) return nullptr;
    mouseOpen = true;
    theMouse = MouseDevice{};
    return &theMouse;
}

bool SetMouseBackgroundAccess(MouseDevice* device) { return device && !StepFails("mouse-access"); }
bool SetMouseRelativeFormat(MouseDevice* device) { return device && !StepFails("mouse-format"); }

bool AcquireMouse(MouseDevice* device) {
    if (!device || StepFails("mouse-acquire")) return false;
    device->acquired = true;
    UpdatePointerHold();
    if (!IsHeadless()) {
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
    if (!device || !device->acquired) return false;
    if (IsScripted()) ReadScriptedMouse(reading);
    else ReadRealMouse(reading);
    // The stand-in's hand replaces the mouse's; the mouse is still drained so
    // that its movement does not pile up.
    if (mouseSource) {
        *reading = MouseReading{};
        mouseSource(reading);
    }
    RecordMouseReading(*reading);
    return true;
}

void UnacquireMouse(MouseDevice* device) {
    if (!device) return;
    device->acquired = false;
    if (!IsHeadless()) SetHeld(false);
}

void CloseMouseDevice(MouseDevice* device) {
    if (device == &theMouse) mouseOpen = false;
}

}  // namespace plat
