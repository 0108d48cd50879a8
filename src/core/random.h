// The program's one random source: the classic C-library generator (0 to
// 32767), the same on every platform so that a seed and an input replay a
// game exactly. Core sits below the game, the screen, the sound and the mouse;
// it knows only the platform.
#pragma once
#include <cstdint>

extern uint32_t randomState;

void SeedRandom(uint32_t seed);
int32_t Rand();
