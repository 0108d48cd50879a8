// The whole program run headless, as a child.
#pragma once
#include "bench/bench_game.h"
#include "bench/bench_stats.h"

// The mean load of a Playing frame in a seed-1 autoplay game of `frames`
// frames, sampled every `every` frames; all zero when the run failed.
WorldLoad MeasureTypicalLoad(long frames, long every);

// Start-up to the first frame, autoplay speed, and a `longFrames` run's cost
// per frame and peak memory beside a 20,000-frame run's.
void MeasureHeadlessRuns(Report& report, int repetitions, long longFrames);
