// The platform layer: the machine, and the only code that knows SDL and
// FluidSynth. Everything the game needs from the machine (window, messages,
// clock, keyboard, message box, display surfaces, mouse, sound, MIDI) comes
// through these headers. It does what it is asked and knows nothing of
// scripts, recordings, the built-in player or set-up steps made to fail.
#pragma once

namespace plat {

// Before StartPlatform. With `showNothing` SDL gets drivers that touch no
// screen and no sound card; otherwise it looks for a real display.
void ChooseDrivers(bool showNothing);
// Starts SDL's subsystems. False when that is impossible (no video driver at
// all, or real drivers that found no display to show on).
bool StartPlatform(const char** whyNot);
void StopPlatform();
// With it the platform says on standard error what it chose for the machine
// it found (how the picture is presented).
void SetVerbose(bool on);

// Tests that run the game in-process: forgets queued messages and the
// synthesizer, and stops SDL.
void ResetPlatformForTests();

}  // namespace plat
