// The desktop's side of the mouse reading (platform/mouse_reading.cpp): SDL's
// relative mouse state, and the pointer held for the game or free for the
// desktop as focus, full screen and the game's wish say.
#include <SDL.h>

#include "platform/desktop/platform_state.h"
#include "platform/desktop/window_events.h"
#include "platform/input_machine.h"

namespace plat {

namespace {
bool acquired = false;

// Whether the pointer is held for the game (SDL's relative mode: hidden,
// confined, every movement the game's) or free for the desktop.
struct PointerHold {
    bool held = false;
    bool awaitingClick = false;  // let go on a focus loss; a click takes it back
    bool focusLost = false;      // noted by the event watch since the last update
    bool clicked = false;        // likewise, a button pressed in the window
    bool freeForGood = false;
};
PointerHold pointer;

uint8_t ButtonBits(Uint32 mask) {
    return uint8_t(((mask & SDL_BUTTON_LMASK) ? 1 : 0) | ((mask & SDL_BUTTON_RMASK) ? 2 : 0) |
                   ((mask & SDL_BUTTON_MMASK) ? 4 : 0));
}

bool ReadsRealMouse() { return acquired && !PointerLeftFree(); }

bool WindowFocused() {
    SDL_Window* w = CurrentSdlWindow();
    return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS);
}

bool PointerWanted() {
    if (!ReadsRealMouse() || pointer.freeForGood) return false;
    return PointerWantedForGame() || IsFullScreen(CurrentSdlWindow());
}

void SetHeld(bool held) {
    if (held == pointer.held) return;
    SDL_SetRelativeMouseMode(held ? SDL_TRUE : SDL_FALSE);
    pointer.held = held;
    int ignoredX, ignoredY;
    SDL_GetRelativeMouseState(&ignoredX, &ignoredY);  // movement across the change is no aim
}

}  // namespace

void NoteFocusLost() { pointer.focusLost = true; }
void NoteClickInWindow(uint8_t button) {
    pointer.clicked = true;
    if (button == SDL_BUTTON_LEFT) NoteMouseButtonsPressed(1);
    if (button == SDL_BUTTON_RIGHT) NoteMouseButtonsPressed(2);
    if (button == SDL_BUTTON_MIDDLE) NoteMouseButtonsPressed(4);
}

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
        SwallowMouseButtons(0);
        SetHeld(false);
    } else if (focused && !pointer.held) {
        if (!pointer.awaitingClick) {
            SetHeld(true);
        } else if (pointer.clicked) {
            // The click that takes the pointer back during a game only does that.
            pointer.awaitingClick = false;
            if (PointerWantedForGame())
                SwallowMouseButtons(uint8_t(ButtonBits(SDL_GetMouseState(nullptr, nullptr)) | LatchedMouseButtons()));
            SetHeld(true);
        }
    }
    if (focused) pointer.clicked = false;
}

void FreePointerForGood() {
    pointer.freeForGood = true;
    if (RealWindowMade()) SetHeld(false);
}

void MachinePointerLeftFree(bool) {}

void MachineMouseAcquired() {
    acquired = true;
    UpdatePointerHold();
    if (RealWindowMade()) {
        int ignoredX, ignoredY;
        SDL_GetRelativeMouseState(&ignoredX, &ignoredY);  // forget movement made before
    }
}

void MachinePointerWish(bool, bool) { UpdatePointerHold(); }

void ReadMachineMouse(MachineMouse* mouse) {
    SDL_PumpEvents();
    UpdatePointerHold();
    int dx = 0, dy = 0;
    const uint8_t buttons = ButtonBits(SDL_GetRelativeMouseState(&dx, &dy));
    // Away from the game (no focus, or waiting for the click that takes the
    // pointer back) the mouse is the desktop's: no movement, no buttons.
    mouse->away = !WindowFocused() || (PointerWanted() && !pointer.held);
    mouse->dx = dx;
    mouse->dy = dy;
    mouse->held = buttons;
}

void MachineMouseUnacquired() {
    acquired = false;
    if (RealWindowMade()) SetHeld(false);
}

}  // namespace plat
