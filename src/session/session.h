// The session: where each frame's inputs come from (the machine, a script, a
// recording being replayed, the built-in player's hand) and where its outputs
// go (the screen, the dump, screenshots, a recording), and the set-up steps a
// script or --fail-step makes fail. The way is chosen once, at start-up; the
// platform below knows nothing of it. It knows the platform, never the game.
#pragma once
#include <cstdint>

namespace session {

// How the program was started.
struct LaunchOptions {
    bool headless = false;      // --headless: no window, virtual clock, scripted input
    bool windowed = false;      // --windowed: a window instead of the whole screen
    const char* scriptPath = nullptr;  // --script FILE
    const char* dumpPath = nullptr;    // --dump OUT
    const char* failStep = nullptr;    // --fail-step NAME: make one set-up step fail (tests)
    const char* recordPath = nullptr;  // --record FILE: write the session as a replayable script
    const char* replayPath = nullptr;  // --replay FILE: play a recording back in the window
    bool autoplay = false;             // --autoplay: the built-in player plays
    bool standardOutputClosed = false; // descriptor 1 was closed at start-up
    bool verbose = false;              // --verbose: say on standard error what the machine gave
};

const LaunchOptions& Options();

// True when the named set-up step has been asked to fail (see --fail-step).
bool StepFails(const char* stepName);

// Chooses where the inputs come from and starts the machine for that way.
// False when that is impossible (no video driver at all, or a live run that
// found no display to show on): the program cannot make its window.
bool StartSession(const LaunchOptions& options, const char** whyNot);
void StopSession();

// The seed of the game's random source: the calendar time, or the script's seed.
uint32_t RandomSeed();

// Tests that run the game in-process: forgets the script, the dump output,
// the recording, queued messages, the built-in player's hand, the synthesizer
// and the launch options, and stops SDL, as a fresh start of the program has
// them. The game's own objects are released by its shutdown first.
void ResetSessionForTests();

}  // namespace session
