// The headless script runner: scripted frames, a virtual clock, a scripted
// mouse and keyboard, and where the dump goes. See docs/headless-runs.md for
// the script format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace session {

struct ScriptError {
    int line = 0;
    char text[256] = {0};
};

// Reads and checks the script, which must be a regular file. False, with the
// offending line (0 when the file cannot be read), when malformed.
bool LoadScript(const char* path, ScriptError* error);
// After LoadScript: what to say about a recording that ends early, or null.
const char* ScriptNotice();

bool ScriptWantsRgb555();
bool ScriptWantsAutoplay();
// The tick count of a frame as the dump shows it: the first tick read during
// it (the first of its `at F ticks` list), else the plain virtual clock.
uint32_t ScriptClockForFrame(uint32_t frame);

// Filled in by the application: writes one dump line about the game's state.
using DumpWriter = void (*)(FILE* out, uint32_t frame);
void SetDumpWriter(DumpWriter writer);
// Opens the --dump file (null: standard output) before start-up; false, with
// the reason, when it cannot be written.
bool OpenDumpOutput(const char* path, char* why, size_t whySize);
// The dump output (the --dump file or standard output).
FILE* DumpOutput();
// After the last frame: writes the closing dump (when a dump writer is set)
// and closes the recording (when one is made). Live runs call it too.
void FinishHeadlessRun();
// True when a dump, a screenshot or the recording could not be written (each
// was said once on standard error).
bool HeadlessOutputFailed();

// Unit tests that run game code in-process set the virtual tick count here
// (it then stays at that value until set again).
void OverrideVirtualTick(uint32_t tick);

// Forgets a parsed script, so one process can parse many (fuzzing, tests).
void ResetScriptForTests();

}  // namespace session
