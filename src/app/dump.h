#pragma once
#include <cstdint>
#include <cstdio>

// One JSON line describing the game's state after `frame` (headless runs).
void WriteDump(FILE* out, uint32_t frame);
