// The real program run as a child: headless on a script, or live on an X
// server, with the instants of its output lines and its peak memory.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

using BenchClock = std::chrono::steady_clock;

struct ChildRun {
    bool ok = false;                        // ended by itself with exit code 0
    double seconds = 0;                     // from the fork to its end
    std::vector<double> lineSeconds;        // from the fork to each line it wrote on standard output
    std::string output;                     // everything it wrote on standard output
    long peakKb = 0;                        // its own resident high-water mark (VmHWM)
};

// The game the benchmark runs as a child: this build's, or the one that
// LOPSTRIKE_BENCH_GAME names (an older build's, for its figures beside these).
const char* GameBinary();

// Runs the game headless in the data copy on `script`, its dump on standard
// output; keeps the output only when `keepOutput`.
ChildRun RunHeadless(const std::string& script, bool keepOutput);

// Starts argv in `dir` with `env` added to the environment ("NAME=value", or
// "NAME" alone to remove it), its standard output and error to `outPath`
// (default /dev/null). -1 when it could not start.
pid_t StartLive(const std::vector<std::string>& argv, const std::string& dir,
                const std::vector<std::string>& env, const std::string& outPath = "/dev/null");
// Ends a child started here (by its id) and reaps it.
void EndChild(pid_t pid);
// Its exit code once it ends by itself within `seconds`; else it is ended and -1.
int WaitChild(pid_t pid, double seconds);

// CPU ticks (user + system) of a whole process (thread 0) or of one of its threads.
long CpuTicks(pid_t pid, pid_t thread);
