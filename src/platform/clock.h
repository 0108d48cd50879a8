// Milliseconds since start-up as a 32-bit count that wraps, like the system's.
#pragma once
#include <cstdint>

namespace plat {

uint32_t TickCount();

// Returns once at least `minimumMs` have passed since `since` (unsigned
// difference). Sleeps a millisecond at a time while more than 2 ms remain and
// spins for the rest, so no frame starts early and no core is held idle-busy.
// A frame that already took long enough does not wait at all.
void WaitUntilElapsed(uint32_t since, uint32_t minimumMs);

}  // namespace plat
