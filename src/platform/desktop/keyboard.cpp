// The desktop's side of the keyboard reading (platform/keyboard_reading.cpp).
#include "platform/input_machine.h"

#include <SDL.h>

namespace plat {

bool MachineEscapeHeld() {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    return keys && keys[SDL_SCANCODE_ESCAPE];
}

}  // namespace plat
