// The system's clocks: milliseconds since start-up as a 32-bit count that
// wraps, and a fine monotonic clock in nanoseconds.
#pragma once
#include <cstdint>

namespace plat {

uint32_t TickCount();
uint64_t FineClock();
// Sleeps at least `ms` milliseconds.
void Delay(uint32_t ms);

// Returns once at least `minimumMs` have passed since `since` was read: by the
// tick count (unsigned difference) and by the fine clock from `sinceInstant`,
// its reading when `since` was read, so that frames are never closer than the
// floor however the millisecond count was rounded. It sleeps to that
// deadline, without spinning.
void WaitUntilElapsed(uint32_t since, uint64_t sinceInstant, uint32_t minimumMs);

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
