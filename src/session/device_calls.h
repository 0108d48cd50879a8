// The devices' calls that go the same way in every run mode, passed to the
// machine as they are: with devices.h, the one way every layer above the
// session reaches the window, the display, the sound device, the
// synthesizer, the mouse and the clock. Only pixel work (surfaces, clips,
// blits) and files go to the platform directly.
#pragma once
#include <cstdint>

#include "platform/display.h"
#include "platform/midi_synth.h"
#include "platform/mouse_device.h"
#include "platform/sound_device.h"
#include "platform/window.h"

namespace session {

// The window's messages.
bool TakeMessage(plat::Message* message);
void PostMessageToLoop(plat::MessageKind kind, int32_t code = 0);
void DestroyMainWindow(plat::Window* window);

// The display and its pictures.
plat::Surface* LoadBitmapFile(plat::Display* display, const char* path, int32_t width, int32_t height);
void ReleaseSurface(plat::Surface* surface);  // the primary takes its back buffer with it
void ReleaseDisplayDevice(plat::Display* display);
bool Flip(plat::Surface* primary);
plat::Surface* CurrentBackBuffer();

// The sound device and its buffers.
int32_t SoundDeviceRate(const plat::SoundDevice* device);
void ReleaseSoundDevice(plat::SoundDevice* device);
plat::SoundBuffer* CreateSoundBuffer(plat::SoundDevice* device, int32_t byteCount, int32_t stored,
                                     uint32_t creationFlags);
int32_t SoundBufferStored(const plat::SoundBuffer* buffer);
bool LockSoundBuffer(plat::SoundBuffer* buffer, uint8_t** samples, int32_t* length);
bool UnlockSoundBuffer(plat::SoundBuffer* buffer);
void ConvertSoundBuffersAhead(plat::SoundDevice* device);
bool StopSoundBuffer(plat::SoundBuffer* buffer);
bool SetSoundBufferVolume(plat::SoundBuffer* buffer, int32_t attenuation);
bool SetSoundBufferRate(plat::SoundBuffer* buffer, int32_t samplesPerSecond);
void ReleaseSoundBuffer(plat::SoundBuffer* buffer);

// The synthesizer and its songs.
bool ConnectMidiOutput(plat::SoundDevice* device);
bool MidiSynthReady();
plat::MidiSong* LoadMidiSong(plat::MidiSequence&& sequence);
bool PlayMidiSong(plat::MidiSong* song);
void SetMidiSongRepeats(plat::MidiSong* song, int32_t repeats);
void StopMidiSong(plat::MidiSong* song);
void UnloadMidiSong(plat::MidiSong* song);
void StopAllMidi();
void StopMidiSynth();

// The mouse.
void HoldPointer(plat::MouseDevice* device, bool hold);
void UnacquireMouse(plat::MouseDevice* device);
void CloseMouseDevice(plat::MouseDevice* device);

// The machine's own clock in nanoseconds, never the game's: for how long a
// pass may take, not for what the game does.
uint64_t FineClock();

}  // namespace session
