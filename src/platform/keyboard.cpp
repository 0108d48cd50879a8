#include "platform/keyboard.h"

#include <SDL.h>

#include "platform/platform_state.h"

namespace plat {

bool IsEscapeHeld() {
    if (IsHeadless()) {
        const ScriptFrame* f = HeadlessFrameEvents();
        return f && f->esc;
    }
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    return keys && keys[SDL_SCANCODE_ESCAPE];
}

}  // namespace plat
