// The Esc key, the same on every machine: held now, or pressed since the last
// look, so that a tap between two frames is still seen.
#include "platform/gamepad.h"
#include "platform/input_machine.h"
#include "platform/keyboard.h"

namespace plat {

namespace {
bool escapePressed = false;
}  // namespace

void NoteEscapePressed() { escapePressed = true; }

bool IsEscapeHeld() {
    // A gamepad's Back held for a second is Esc too.
    const bool held = MachineEscapeHeld() || escapePressed || GamepadAsksToEnd();
    escapePressed = false;
    return held;
}

}  // namespace plat
