// The platform layer: the only code that knows SDL and FluidSynth. Everything
// the game needs from the machine (window, messages, clock, keyboard, message
// box, display surfaces, mouse, sound, MIDI) comes through these headers.
#pragma once
#include <cstdint>

namespace plat {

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
};

const LaunchOptions& Options();
bool IsHeadless();

// True when the named set-up step has been asked to fail (see --fail-step).
bool StepFails(const char* stepName);

// Starts SDL's subsystems for the chosen mode. False when that is impossible
// (no video driver at all, or a live run that found no display to show on):
// the program cannot make its window.
bool StartPlatform(const LaunchOptions& options, const char** whyNot);
void StopPlatform();

// The seed of the game's random source: the calendar time, or the script's seed.
uint32_t RandomSeed();

// Tests that run the game in-process: forgets the script, the dump output,
// the recording, queued messages, the built-in player's hand, the synthesizer
// and the launch options, and stops SDL, as a fresh start of the program has
// them. The game's own objects are released by its shutdown first.
void ResetPlatformForTests();

}  // namespace plat
