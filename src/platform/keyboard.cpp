#include "platform/keyboard.h"

#include <SDL.h>

#include "platform/platform_state.h"
#include "platform/recorder.h"

namespace plat {

bool IsEscapeHeld() {
    const ScriptFrame* f = IsScripted() ? HeadlessFrameEvents() : nullptr;
    bool held = f && f->esc;
    // Whoever watches a replay may leave it with Esc.
    if (!IsHeadless()) {
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        held = held || (keys && keys[SDL_SCANCODE_ESCAPE]);
    }
    if (held) RecordEscape();
    return held;
}

}  // namespace plat
