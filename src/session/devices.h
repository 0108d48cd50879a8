// The machine's devices as this session has them: a headless run gets a
// window that shows nothing, a display in memory and a silent sound device;
// a set-up step named by --fail-step or a script's `fail` line fails here,
// before the device is asked; a sound or music step that failed goes into
// the recording, so that its replay goes without it too.
#pragma once
#include <cstdint>

#include "platform/display.h"
#include "platform/midi_synth.h"
#include "platform/mouse_device.h"
#include "platform/sound_device.h"
#include "platform/window.h"

namespace session {

plat::Window* CreateMainWindow(const char* title);

plat::Display* CreateDisplayDevice(plat::Window* window);
bool SetExclusiveScreen(plat::Display* display);
bool SetDisplayMode(plat::Display* display, int32_t width, int32_t height, int32_t bitsPerPixel);
plat::Surface* CreatePrimarySurface(plat::Display* display);
plat::Surface* GetBackBuffer(plat::Surface* primary);
plat::Clipper* CreateClipper(plat::Display* display);

bool StartInputSystem();
plat::MouseDevice* OpenMouseDevice();
bool SetMouseBackgroundAccess(plat::MouseDevice* device);
bool SetMouseRelativeFormat(plat::MouseDevice* device);
bool AcquireMouse(plat::MouseDevice* device);

// Null when there is no sound device (said once on standard error in a live run).
plat::SoundDevice* OpenSoundDevice();
// The sound buffers' clock is the game's: each start and each look at a
// sound that ends reads the tick count, as a recording holds it.
bool SetSoundBufferPosition(plat::SoundBuffer* buffer, int32_t position);
bool PlaySoundBuffer(plat::SoundBuffer* buffer, uint32_t playFlags);
uint32_t SoundBufferStatus(plat::SoundBuffer* buffer);

bool StartMidiSynth(int32_t sampleRate);
bool LoadMidiSoundfont();

// The box's text goes to standard error alone in a headless run, which
// nothing may block.
void ShowModalMessage(const char* caption, const char* text);
void ShowSystemCursor(bool visible);

}  // namespace session
