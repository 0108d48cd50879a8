// The game on an X server: presenting a frame at two window sizes, start-up
// to the first frame, and a windowed autoplay game's pacing and CPU use.
#pragma once
#include "bench/bench_stats.h"

// With an Xvfb of its own when one is installed, else on $DISPLAY (without
// the present figures, which need screens of chosen sizes); every figure
// n/a when neither is at hand. `self` is this program, for the present rounds.
void MeasureLive(Report& report, const char* self, int repetitions, int pacingSeconds);

// The child's side of the present figures: the game started full-screen on
// $DISPLAY, `rounds` rounds of presents, each round's mean in microseconds
// written to `outPath` one a line. The exit code says whether it worked.
int RunPresentRounds(const char* outPath, int rounds);
