// The game started once in-process, headless, in a copy of the generated data,
// and the load of a frame the frame benchmarks draw.
#pragma once
#include <string>

#include "bench/bench_stats.h"
#include "game/effects.h"

// Starts the headless platform and runs GameInit (once); false if it failed.
bool StartBenchGame();
void StopBenchGame();
// The folder with a fresh copy of the data (nothing is written to the real one).
const std::string& BenchDataCopy();
// The game the benchmark runs as a child: this build's, or the one that
// LOPSTRIKE_BENCH_GAME names (an older build's, for its figures beside these).
std::string BenchGame();

// What is on screen in a Playing frame: active records of each kind.
struct WorldLoad {
    double bunnies = 0, bunnyParachutes = 0, crate = 0, pickup = 0, particles = 0;
    double effects[kEffectPoolCount] = {};
    double Effects() const;
};

// Title, busy Playing, typical Playing (with `typical`'s load, rounded) and
// GameOver frames, warm and cold, interleaved with the two baselines over
// `repetitions` rounds; their figures and ratios go into `report`.
void MeasureFrames(Report& report, const WorldLoad& typical, int repetitions);
// Draws the frame case `key` (a figure's key without _warm_us, e.g.
// typical_frame) over and over for `seconds`, for a profiler to watch; false
// when the game did not start or there is no such case.
bool SpinFrames(const WorldLoad& typical, const std::string& key, double seconds);
