// Milliseconds since start-up as a 32-bit count that wraps, like the system's.
#pragma once
#include <cstdint>

namespace plat {

uint32_t TickCount();

// How far the clock has moved on in all the readings of TickCount so far, in
// milliseconds: each reading adds its unsigned difference from the one
// before, so the count does not wrap while the clock is read at least once
// every 49 days (the game reads it every frame).
uint64_t ClockTravel();

// Returns once at least `minimumMs` have passed since `since` was read: by the
// tick count (unsigned difference) and by the fine clock from the instant of
// that read, so that frames are never closer than the floor however the
// millisecond count was rounded. It sleeps to that deadline, without spinning;
// a frame that already took long enough does not wait at all.
void WaitUntilElapsed(uint32_t since, uint32_t minimumMs);

// The same wait on any clock, so that it can be checked without real time.
struct WaitClock {
    uint32_t (*ticks)(void* context);              // the millisecond tick count
    uint64_t (*nanoseconds)(void* context);        // a monotonic fine clock
    void (*sleepUntil)(uint64_t instant, void* context);  // may wake early
    void* context;
};
// `sinceInstant` is the fine clock's reading when `since` was read.
void WaitOnClock(uint32_t since, uint64_t sinceInstant, uint32_t minimumMs, const WaitClock& clock);

}  // namespace plat
