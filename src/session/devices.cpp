/*
 * Puts the session's own decisions in front of the platform's devices: whether the run is
 * headless, whether a named set-up step must fail, and which clock a sound is timed by. A set-up
 * call that takes a device tests it for null first, then asks StepFails, and only then reaches the
 * platform. The sound calls time buffers by ClockTravel, in most cases after a fresh tick count
 * reading, so how many readings they take, and when, is part of their behaviour.
 */
#include "session/devices.h"

#include <cstdio>

#include "platform/message_box.h"
#include "session/headless.h"
#include "session/inputs.h"
#include "session/recorder.h"
#include "session/session_state.h"

namespace session {

plat::Window* CreateMainWindow(const char* title) {
    if (IsHeadless()) return plat::CreateOffscreenWindow();
    return plat::CreateMainWindow(title, Options().windowed);
}

plat::Display* CreateDisplayDevice(plat::Window* window) {
    if (StepFails("display")) return nullptr;
    // A script's wish for 5-5-5 counts only in a headless run; a live run passes false whatever
    // the script says.
    return plat::CreateDisplayDevice(window, IsHeadless() && ScriptWantsRgb555());
}

bool SetExclusiveScreen(plat::Display* display) {
    return display && !StepFails("cooperation") && plat::SetExclusiveScreen(display);
}

bool SetDisplayMode(plat::Display* display, int32_t width, int32_t height, int32_t bitsPerPixel) {
    return display && !StepFails("mode") && plat::SetDisplayMode(display, width, height, bitsPerPixel);
}

plat::Surface* CreatePrimarySurface(plat::Display* display) {
    if (!display || StepFails("primary")) return nullptr;
    return plat::CreatePrimarySurface(display);
}

plat::Surface* GetBackBuffer(plat::Surface* primary) {
    if (!primary || StepFails("backbuffer")) return nullptr;
    return plat::GetBackBuffer(primary);
}

plat::Clipper* CreateClipper(plat::Display* display) {
    if (!display || StepFails("clipper")) return nullptr;
    return plat::CreateClipper(display);
}

bool StartInputSystem() { return !StepFails("input") && plat::StartInputSystem(); }

plat::MouseDevice* OpenMouseDevice() {
    if (StepFails("mouse")) return nullptr;
    return plat::OpenMouseDevice();
}

bool SetMouseBackgroundAccess(plat::MouseDevice* device) {
    return device && !StepFails("mouse-access") && plat::SetMouseBackgroundAccess(device);
}

bool SetMouseRelativeFormat(plat::MouseDevice* device) {
    return device && !StepFails("mouse-format") && plat::SetMouseRelativeFormat(device);
}

bool AcquireMouse(plat::MouseDevice* device) {
    if (!device || StepFails("mouse-acquire")) return false;
    return plat::AcquireMouse(device);
}

plat::SoundDevice* OpenSoundDevice() {
    const bool silent = IsHeadless();
    // An open device is shared as it is.
    plat::SoundDevice* device = nullptr;
    // With a device already open the test stops before StepFails, so a failing "sound" step cannot
    // keep a later caller from sharing it.
    if (plat::SoundDeviceOpen() || !StepFails("sound")) device = plat::OpenSoundDevice(silent);
    if (!device) {
        if (!silent) std::fputs("lopstrike: no sound device; the game runs without sound\n", stderr);
        RecordFailedStep("sound");
    }
    return device;
}

namespace {

// The reading a sound's start or end rests on.
uint64_t ReadSoundClock() {
    // The tick itself is dropped: the call is made for the reading, which has to come before
    // ClockTravel is asked.
    TickCount();
    return ClockTravel();
}

}  // namespace

// Only a rewind to 0 is accepted. A stopped buffer succeeds without a clock reading; a playing one
// gets a new start time before the platform moves it.
bool SetSoundBufferPosition(plat::SoundBuffer* buffer, int32_t position) {
    if (!plat::SoundBufferExists(buffer) || position != 0) return false;
    // A stopped buffer is always at its start; a playing one starts over.
    if (!plat::SoundBufferPlaying(buffer)) return true;
    plat::SetSoundBufferStart(buffer, ReadSoundClock());
    return plat::SetSoundBufferPosition(buffer, position);
}

bool PlaySoundBuffer(plat::SoundBuffer* buffer, uint32_t playFlags) {
    if (!plat::SoundBufferExists(buffer)) return false;
    // For a sound that ends, this look takes a clock reading of its own, so starting one can cost
    // two readings: one here and one for the start below.
    if (SoundBufferStatus(buffer) & plat::kSoundStatusPlaying) return true;  // plays on from where it is
    if (!plat::PlaySoundBuffer(buffer, playFlags)) return false;
    // Set only after the platform has agreed to play, so a refused start takes no reading here and
    // leaves the old start time.
    plat::SetSoundBufferStart(buffer, ReadSoundClock());
    return true;
}

uint32_t SoundBufferStatus(plat::SoundBuffer* buffer) {
    // A sound that does not end needs no fresh reading to tell whether it is over, so the clock is
    // taken as it stands.
    const uint64_t now = plat::SoundBufferEnds(buffer) ? ReadSoundClock() : ClockTravel();
    return plat::SoundBufferStatus(buffer, now);
}

bool StartMidiSynth(int32_t sampleRate) {
    if (plat::MidiSynthStarted()) return true;
    // A named failure and a real one are recorded alike; a synthesizer already running returned
    // above and is never failed afterwards.
    if (StepFails("music") || !plat::StartMidiSynth(sampleRate)) {
        RecordFailedStep("music");
        return false;
    }
    return true;
}

bool LoadMidiSoundfont() {
    // Needs StartMidiSynth to have succeeded first; without it nothing is recorded here.
    if (!plat::MidiSynthStarted()) return false;
    if (plat::MidiSoundfontChosen()) return true;
    if (StepFails("soundfont") || !plat::LoadMidiSoundfont()) {
        RecordFailedStep("soundfont");
        return false;
    }
    return true;
}

void ShowModalMessage(const char* caption, const char* text) {
    if (!IsHeadless()) {
        plat::ShowModalMessage(caption, text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

void ShowSystemCursor(bool visible) {
    if (!IsHeadless()) plat::ShowSystemCursor(visible);
}

}  // namespace session
