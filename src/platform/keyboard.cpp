#include "platform/keyboard.h"

#include <SDL.h>

#include "platform/gamepad.h"

namespace plat {

bool IsEscapeHeld() {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    // Back held for a second on a gamepad is Esc too.
    return (keys && keys[SDL_SCANCODE_ESCAPE]) || GamepadAsksToEnd();
}

}  // namespace plat
