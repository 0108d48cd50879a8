// The Esc key, the same on every machine: held now, or pressed since the last
// look, so that a tap between two frames is still seen.
#include "platform/input_machine.h"
#include "platform/keyboard.h"

namespace plat {

namespace {
bool escapePressed = false;
}  // namespace

void NoteEscapePressed() { escapePressed = true; }

bool IsEscapeHeld() {
    const bool held = MachineEscapeHeld() || escapePressed;
    escapePressed = false;
    return held;
}

}  // namespace plat
