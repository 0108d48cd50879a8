// The game on an X server: presenting a frame at two window sizes; and, as a
// player starts it and with each renderer forced, the renderer chosen,
// start-up to the first frame in a window, and an autoplay game in a
// 1280x960 window and on a whole 1920x1080 screen: the CPU of the game and of
// the X server, the pacing, and the time from reading the mouse to presenting.
#pragma once
#include "bench/bench_stats.h"

// On Xvfbs of its own; every figure n/a without Xvfb. `self` is this
// program, for the present rounds; each way plays `pacingSeconds` a screen.
void MeasureLive(Report& report, const char* self, int repetitions, int pacingSeconds);

// The child's side of the present figures: the game started full-screen on
// $DISPLAY, `rounds` rounds of presents, each round's mean in microseconds
// written to `outPath` one a line. The exit code says whether it worked.
int RunPresentRounds(const char* outPath, int rounds);
