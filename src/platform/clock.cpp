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

void WaitOnClock(uint32_t since, uint32_t minimumMs, const WaitClock& clock) {
    for (;;) {
        const uint32_t elapsed = clock.now(clock.context) - since;
        if (elapsed >= minimumMs) return;
        if (minimumMs - elapsed > 2) clock.sleepOneMs(clock.context);
    }
}

void WaitUntilElapsed(uint32_t since, uint32_t minimumMs) {
    // Virtual frames are always at least 15 ms long: the wait ends at once.
    if (IsHeadless()) return;
    const WaitClock systemClock{[](void*) -> uint32_t { return SDL_GetTicks(); },
                                [](void*) { SDL_Delay(1); }, nullptr};
    WaitOnClock(since, minimumMs, systemClock);
}

}  // namespace plat
