#include "platform/clock.h"

#include <SDL.h>

#include <chrono>
#include <thread>
#if defined(__unix__) || defined(__APPLE__)
#include <time.h>
#endif
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include "platform/headless.h"
#include "platform/platform_state.h"
#include "platform/recorder.h"

namespace plat {

namespace {

constexpr uint64_t kNsPerMs = 1000000;
// When the fine deadline has passed but the millisecond count has not yet
// stepped on (the two clocks are read a moment apart), the next look is this
// much later.
constexpr uint64_t kTickStepWaitNs = 100000;

// The fine instant of the current frame's first tick read, in live runs.
uint32_t firstReadFrame = 0;
uint32_t firstReadTick = 0;
uint64_t firstReadInstant = 0;

#if defined(CLOCK_MONOTONIC) && !defined(__APPLE__)
uint64_t MonotonicNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

void SleepUntilNs(uint64_t instant) {
    timespec t;
    t.tv_sec = time_t(instant / 1000000000u);
    t.tv_nsec = long(instant % 1000000000u);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);  // a signal just wakes it early
}
#else
uint64_t MonotonicNs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void SleepUntilNs(uint64_t instant) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(instant))));
}
#endif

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
            if (!IsScripted()) {
                firstReadFrame = h.frame;
                firstReadTick = t;
                firstReadInstant = MonotonicNs();
            }
        }
        ++h.readsThisFrame;
        RecordTickRead(t);
    }
    return Travel(t);
}

uint64_t ClockTravel() { return travelled; }

void WaitOnClock(uint32_t since, uint64_t sinceInstant, uint32_t minimumMs, const WaitClock& clock) {
    uint64_t deadline = sinceInstant + uint64_t(minimumMs) * kNsPerMs;
    for (;;) {
        const uint32_t elapsed = clock.ticks(clock.context) - since;
        const uint64_t now = clock.nanoseconds(clock.context);
        if (now >= deadline) {
            if (elapsed >= minimumMs) return;
            // Whole milliseconds still missing can pass in one sleep.
            deadline = now + uint64_t(minimumMs - elapsed - 1) * kNsPerMs + kTickStepWaitNs;
        }
        clock.sleepUntil(deadline, clock.context);
    }
}

void WaitUntilElapsed(uint32_t since, uint32_t minimumMs) {
    // Virtual frames are always at least 15 ms long: the wait ends at once.
    // Replays keep the recorded pace at the start of each pass instead.
    if (IsHeadless() || IsReplaying()) return;
#if defined(__linux__)
    // The kernel may otherwise let a timed sleep run 50 us long.
    static const bool preciseSleeps = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)preciseSleeps;
#endif
    const HeadlessState& h = Headless();
    uint64_t sinceInstant = firstReadInstant;
    if (firstReadFrame != h.frame || firstReadTick != since) {
        // Not this frame's first read: count from when the tick count says.
        const uint32_t elapsed = SDL_GetTicks() - since;
        if (elapsed >= minimumMs) return;
        sinceInstant = MonotonicNs() - uint64_t(elapsed) * kNsPerMs;
    }
    const WaitClock systemClock{[](void*) -> uint32_t { return SDL_GetTicks(); },
                                [](void*) { return MonotonicNs(); },
                                [](uint64_t instant, void*) { SleepUntilNs(instant); }, nullptr};
    WaitOnClock(since, sinceInstant, minimumMs, systemClock);
}

}  // namespace plat
