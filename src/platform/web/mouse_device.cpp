// The browser's side of the mouse reading (platform/mouse_reading.cpp):
// relative movement while the canvas holds pointer lock, which the first
// press on it takes, or while the player plays by touch (input.js, which
// latches presses itself). During a game the lock is wanted; once it is lost
// (Esc, focus or visibility gone) readings give no movement and no buttons
// until a click or a touch takes it back, and that click or touch fires
// nothing. The lock is given back when a game ends.
#include "platform/input_machine.h"
#include "platform/web/machine.h"

namespace plat {

void MachinePointerLeftFree(bool free) {
    if (free) web_mouse_release();
}

void MachineMouseAcquired() {
    int32_t ignoredX, ignoredY;
    web_mouse_read(&ignoredX, &ignoredY);  // forget what was done before
}

void MachinePointerWish(bool wasHeld, bool hold) {
    // The title screen keeps the lock the starting click took; only the end
    // of a game gives it back.
    if (wasHeld && !hold && !PointerLeftFree()) web_mouse_release();
}

void ReadMachineMouse(MachineMouse* mouse) {
    mouse->held = uint8_t(web_mouse_read(&mouse->dx, &mouse->dy) & 7);
    const bool lockLost = PointerWantedForGame() && !web_mouse_locked();
    mouse->away = PointerLeftFree() || lockLost;
    mouse->swallowHeld = !PointerLeftFree() && lockLost;
}

void MachineMouseUnacquired() {
    ForgetPointerWish();
    web_mouse_release();
}

}  // namespace plat
