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

// Returns once at least `minimumMs` have passed since `since` (unsigned
// difference). Sleeps a millisecond at a time while more than 2 ms remain and
// spins for the rest, so no frame starts early and no core is held busy for
// the whole game. A frame that already took long enough does not wait at all.
void WaitUntilElapsed(uint32_t since, uint32_t minimumMs);

// The same wait on any clock, so that it can be checked without real time.
struct WaitClock {
    uint32_t (*now)(void* context);
    void (*sleepOneMs)(void* context);
    void* context;
};
void WaitOnClock(uint32_t since, uint32_t minimumMs, const WaitClock& clock);

}  // namespace plat
