#include "platform/platform.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/desktop/gamepad_device.h"
#include "platform/midi_synth.h"
#include "platform/desktop/platform_state.h"
#include "platform/process.h"
#include "platform/desktop/renderer_choice.h"
#include "platform/window.h"

namespace plat {

namespace {
bool sdlStarted = false;
bool driverChosenByUser = false;
bool nothingShown = false;
bool verbose = false;
char noDisplayText[256];

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// SDL falls back to a driver that shows nothing when it finds no display; a
// game nobody can see would run on until killed.
const char* NoDisplayReason() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driverChosenByUser || !driver) return nullptr;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return nullptr;
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
        return "no display: DISPLAY and WAYLAND_DISPLAY are not set";
    std::snprintf(noDisplayText, sizeof noDisplayText,
                  "no display: cannot reach the one named by DISPLAY (%s) or WAYLAND_DISPLAY (%s)",
                  IsSet("DISPLAY") ? std::getenv("DISPLAY") : "not set",
                  IsSet("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "not set");
    return noDisplayText;
}

// Without WAYLAND_DISPLAY there is no Wayland to find, and libwayland may say
// so on standard error while SDL looks: SDL tries its other drivers only.
void LeaveOutAbsentWayland() {
    if (IsSet("WAYLAND_DISPLAY")) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || std::strcmp(name, "wayland") == 0) continue;
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    }
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

}  // namespace

void ChooseDrivers(bool showNothing) {
    driverChosenByUser = IsSet("SDL_VIDEODRIVER");
    nothingShown = showNothing;
    if (showNothing) {
        // Never a real screen or sound card.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    if (!showNothing && !driverChosenByUser) LeaveOutAbsentWayland();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

bool StartPlatform(const char** whyNot) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (whyNot) *whyNot = SDL_GetError();
        return false;
    }
    if (const char* reason = nothingShown ? nullptr : NoDisplayReason()) {
        if (whyNot) *whyNot = reason;
        SDL_Quit();
        return false;
    }
    sdlStarted = true;
    if (!nothingShown) StartGamepads();  // a run that shows nothing reads none
    return true;
}

void StopPlatform() {
    StopGamepads();
    if (sdlStarted) SDL_Quit();
    sdlStarted = false;
}

void SetVerbose(bool on) { verbose = on; }
bool Verbose() { return verbose; }

void ResetPlatformForTests() {
    verbose = false;
    AssumeGraphicsDevice(false);
    ForgetPostedMessages();
    ForgetEndSignal();
    StopMidiSynth();
    StopPlatform();
}

}  // namespace plat
