/*
 * Each function hands its arguments unchanged to the plat function of the same name and gives back
 * that function's result. There is no state, no null test and no look at the run mode here, so the
 * platform alone decides what a null or failing device leads to. A call whose outcome hangs on the
 * run mode, a named failing step or the game's clock goes through devices.cpp instead.
 */
#include "session/device_calls.h"

#include <utility>

#include "platform/clock.h"

namespace session {

bool TakeMessage(plat::Message* message) { return plat::TakeMessage(message); }
void PostMessageToLoop(plat::MessageKind kind, int32_t code) { plat::PostMessageToLoop(kind, code); }
void DestroyMainWindow(plat::Window* window) { plat::DestroyMainWindow(window); }

plat::Surface* LoadBitmapFile(plat::Display* display, const char* path, int32_t width, int32_t height) {
    return plat::LoadBitmapFile(display, path, width, height);
}
void ReleaseSurface(plat::Surface* surface) { plat::ReleaseSurface(surface); }
void ReleaseDisplayDevice(plat::Display* display) { plat::ReleaseDisplayDevice(display); }
bool Flip(plat::Surface* primary) { return plat::Flip(primary); }
plat::Surface* CurrentBackBuffer() { return plat::CurrentBackBuffer(); }

int32_t SoundDeviceRate(const plat::SoundDevice* device) { return plat::SoundDeviceRate(device); }
void ReleaseSoundDevice(plat::SoundDevice* device) { plat::ReleaseSoundDevice(device); }
plat::SoundBuffer* CreateSoundBuffer(plat::SoundDevice* device, int32_t byteCount, int32_t stored,
                                     uint32_t creationFlags) {
    return plat::CreateSoundBuffer(device, byteCount, stored, creationFlags);
}
int32_t SoundBufferStored(const plat::SoundBuffer* buffer) { return plat::SoundBufferStored(buffer); }
bool LockSoundBuffer(plat::SoundBuffer* buffer, uint8_t** samples, int32_t* length) {
    return plat::LockSoundBuffer(buffer, samples, length);
}
bool UnlockSoundBuffer(plat::SoundBuffer* buffer) { return plat::UnlockSoundBuffer(buffer); }
void ConvertSoundBuffersAhead(plat::SoundDevice* device) { plat::ConvertSoundBuffersAhead(device); }
bool StopSoundBuffer(plat::SoundBuffer* buffer) { return plat::StopSoundBuffer(buffer); }
bool SetSoundBufferVolume(plat::SoundBuffer* buffer, int32_t attenuation) {
    return plat::SetSoundBufferVolume(buffer, attenuation);
}
bool SetSoundBufferRate(plat::SoundBuffer* buffer, int32_t samplesPerSecond) {
    return plat::SetSoundBufferRate(buffer, samplesPerSecond);
}
void ReleaseSoundBuffer(plat::SoundBuffer* buffer) { plat::ReleaseSoundBuffer(buffer); }

bool ConnectMidiOutput(plat::SoundDevice* device) { return plat::ConnectMidiOutput(device); }
bool MidiSynthReady() { return plat::MidiSynthReady(); }
// A named rvalue reference is itself an lvalue, so std::move is needed to pass it on as an rvalue;
// the caller should count the sequence as given up.
plat::MidiSong* LoadMidiSong(plat::MidiSequence&& sequence) { return plat::LoadMidiSong(std::move(sequence)); }
bool PlayMidiSong(plat::MidiSong* song) { return plat::PlayMidiSong(song); }
void SetMidiSongRepeats(plat::MidiSong* song, int32_t repeats) { plat::SetMidiSongRepeats(song, repeats); }
void StopMidiSong(plat::MidiSong* song) { plat::StopMidiSong(song); }
void UnloadMidiSong(plat::MidiSong* song) { plat::UnloadMidiSong(song); }
// The plat:: matters: with no argument of a plat type to widen the lookup, a bare StopAllMidi()
// would find this function and call itself without end.
void StopAllMidi() { plat::StopAllMidi(); }
void StopMidiSynth() { plat::StopMidiSynth(); }

// In the browser only a change from true to false can give the lock back here; repeating a value
// does nothing.
void HoldPointer(plat::MouseDevice* device, bool hold) { plat::HoldPointer(device, hold); }
// In the browser this ends the hold too, so the next game needs AcquireMouse and HoldPointer(true)
// again.
void UnacquireMouse(plat::MouseDevice* device) { plat::UnacquireMouse(device); }
void CloseMouseDevice(plat::MouseDevice* device) { plat::CloseMouseDevice(device); }

uint64_t FineClock() { return plat::FineClock(); }

}  // namespace session
