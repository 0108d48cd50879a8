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


namespace plat {

namespace {

constexpr uint64_t kNsPerMs = 1000000;
// When the fine deadline has passed but the millisecond count has not yet
// stepped on (the two clocks are read a moment apart), the next look is this
// much later.
constexpr uint64_t kTickStepWaitNs = 100000;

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

}  // namespace

uint32_t TickCount() { return SDL_GetTicks(); }
uint64_t FineClock() { return MonotonicNs(); }
void Delay(uint32_t ms) { SDL_Delay(ms); }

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

void WaitUntilElapsed(uint32_t since, uint64_t sinceInstant, uint32_t minimumMs) {
#if defined(__linux__)
    // The kernel may otherwise let a timed sleep run 50 us long.
    static const bool preciseSleeps = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)preciseSleeps;
#endif
    const WaitClock systemClock{[](void*) -> uint32_t { return SDL_GetTicks(); },
                                [](void*) { return MonotonicNs(); },
                                [](uint64_t instant, void*) { SleepUntilNs(instant); }, nullptr};
    WaitOnClock(since, sinceInstant, minimumMs, systemClock);
}

}  // namespace plat
