#include "platform/keyboard.h"

#include <SDL.h>

namespace plat {

bool IsEscapeHeld() {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    return keys && keys[SDL_SCANCODE_ESCAPE];
}

}  // namespace plat
