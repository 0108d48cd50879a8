// Runs the real game as a child process for the audio tests: live with
// --replay on SDL's dummy drivers (real mixing and synthesis, no screen or
// sound card), or headless, under an optional address-space limit, with its
// peak memory measured and a time limit that stops a hung run.
#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct GameRun {
    int exitCode = -1;       // kTimedOut when stopped at the time limit
    long peakResidentKb = 0;  // the game's own peak resident memory
    long peakVirtualKb = 0;   // its largest address space, as last seen
    std::vector<long> residentKb;  // its resident memory, looked at every 10 ms
    std::string output;       // standard output and error
    nlohmann::json opening;   // the first dump line; null when there is none
    nlohmann::json closing;   // the last dump line; null when there is none
    double seconds = 0;       // from its start to its end (or the time limit)
};

struct GameRunOptions {
    std::filesystem::path dataDir;        // default: a fresh copy of the game's data
    bool headless = false;                // --headless --script instead of --replay
    std::string audioDriver = "dummy";    // SDL_AUDIODRIVER for live runs
    uint64_t addressSpaceLimit = 0;       // bytes, 0 for none
    uint64_t stackLimit = 0;              // bytes, 0 for the test program's own
    std::filesystem::path scriptFile;     // a file of the test's own in place of `script`
    std::vector<std::pair<std::string, std::string>> environment;
};

constexpr int kTimedOut = 124;
constexpr int kRunSeconds = 60;

GameRun RunGame(const std::string& script, const GameRunOptions& options = {});

// The resident memory of the run's second half, past start-up and before
// the few looks at its shutdown: the median of those looks.
long SteadyResidentKb(const GameRun& run);

// True in a build with AddressSanitizer, which needs more address space than
// any limit a test could set.
bool UnderAddressSanitizer();
