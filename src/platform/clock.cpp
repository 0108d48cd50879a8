#include "platform/clock.h"

#include <SDL.h>

#include "platform/headless.h"
#include "platform/platform_state.h"
#include "platform/recorder.h"

namespace plat {

namespace {

// A scripted frame's reads walk through its `at F ticks` list, the last value
// repeating; other frames read the plain virtual clock.
uint32_t ScriptedTick(HeadlessState& h) {
    if (h.frame == 0) return ScriptClockForFrame(1);  // start-up sees frame 1's clock
    const ScriptFrame* f = h.current;
    if (!f || f->ticks.empty()) return PlainClockForFrame(h.frame);
    const size_t i = h.readsThisFrame < f->ticks.size() ? h.readsThisFrame : f->ticks.size() - 1;
    return f->ticks[i];
}

uint64_t travelled = 0;
uint32_t lastReading = 0;
bool readBefore = false;

uint32_t Travel(uint32_t reading) {
    if (readBefore) travelled += uint32_t(reading - lastReading);
    lastReading = reading;
    readBefore = true;
    return reading;
}

}  // namespace

uint32_t TickCount() {
    HeadlessState& h = Headless();
    if (IsHeadless() && h.overrideTick) return Travel(h.overrideValue);
    const uint32_t t = IsScripted() ? ScriptedTick(h) : SDL_GetTicks();
    // Reads made during start-up belong to no frame.
    if (h.frame > 0) {
        if (h.readsThisFrame == 0) {
            h.firstTickFrame = h.frame;
            h.firstTick = t;
        }
        ++h.readsThisFrame;
        RecordTickRead(t);
    }
    return Travel(t);
}

uint64_t ClockTravel() { return travelled; }

void WaitOnClock(uint32_t since, uint32_t minimumMs, const WaitClock& clock) {
    for (;;) {
        const uint32_t elapsed = clock.now(clock.context) - since;
        if (elapsed >= minimumMs) return;
        if (minimumMs - elapsed > 2) clock.sleepOneMs(clock.context);
    }
}

void WaitUntilElapsed(uint32_t since, uint32_t minimumMs) {
    // Virtual frames are always at least 15 ms long: the wait ends at once.
    // Replays keep the recorded pace at the start of each pass instead.
    if (IsHeadless() || IsReplaying()) return;
    const WaitClock systemClock{[](void*) -> uint32_t { return SDL_GetTicks(); },
                                [](void*) { SDL_Delay(1); }, nullptr};
    WaitOnClock(since, minimumMs, systemClock);
}

}  // namespace plat
