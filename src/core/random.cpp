/*
 * Steps a 32-bit state that wraps; from seed 1, Rand() first gives 41.
 */
#include "core/random.h"

uint32_t randomState = 1;

void SeedRandom(uint32_t seed) { randomState = seed; }

int32_t Rand() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int32_t>((randomState >> 16) & 0x7FFF);
}
