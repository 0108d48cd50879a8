#include "platform/clock.h"

#include <SDL.h>

#include "platform/headless.h"
#include "platform/platform_state.h"

namespace plat {

uint32_t TickCount() {
    if (!IsHeadless()) return SDL_GetTicks();
    HeadlessState& h = Headless();
    if (h.overrideTick) return h.overrideValue;
    return ScriptClockForFrame(h.frame == 0 ? 1 : h.frame);
}

void WaitUntilElapsed(uint32_t since, uint32_t minimumMs) {
    // Virtual frames are always at least 15 ms long: the wait ends at once.
    if (IsHeadless()) return;
    for (;;) {
        uint32_t elapsed = SDL_GetTicks() - since;
        if (elapsed >= minimumMs) return;
        if (minimumMs - elapsed > 2) SDL_Delay(1);
    }
}

}  // namespace plat
