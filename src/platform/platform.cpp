#include "platform/platform.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/headless.h"
#include "platform/midi_synth.h"
#include "platform/mouse_device.h"
#include "platform/platform_state.h"
#include "platform/recorder.h"
#include "platform/window.h"

namespace plat {

namespace {
LaunchOptions launchOptions;
bool sdlStarted = false;
char noDisplayText[256];

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// SDL falls back to a driver that shows nothing when it finds no display; a
// game nobody can see would run on until killed.
const char* NoDisplayReason(bool driverChosenByUser) {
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

const LaunchOptions& Options() { return launchOptions; }
bool IsHeadless() { return launchOptions.headless; }

bool StepFails(const char* stepName) {
    // The step named at launch fails in every mode, those named in the script only in headless
    // runs.
    if (launchOptions.failStep && std::strcmp(launchOptions.failStep, stepName) == 0) return true;
    if (!launchOptions.headless) return false;
    for (const std::string& failed : Headless().failedSteps)
        if (failed == stepName) return true;
    return false;
}

bool StartPlatform(const LaunchOptions& options, const char** whyNot) {
    launchOptions = options;
    const bool driverChosenByUser = IsSet("SDL_VIDEODRIVER");
    if (options.headless) {
        // Headless runs never touch a real screen or sound card.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    if (!options.headless && !driverChosenByUser) LeaveOutAbsentWayland();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (StepFails("window") || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (whyNot) *whyNot = StepFails("window") ? "no video device" : SDL_GetError();
        return false;
    }
    if (const char* reason = options.headless ? nullptr : NoDisplayReason(driverChosenByUser)) {
        if (whyNot) *whyNot = reason;
        SDL_Quit();
        return false;
    }
    sdlStarted = true;
    return true;
}

void StopPlatform() {
    if (sdlStarted) SDL_Quit();
    sdlStarted = false;
}

uint32_t RandomSeed() {
    const uint32_t seed = IsScripted() ? Headless().seed : static_cast<uint32_t>(std::time(nullptr));
    RecordSeed(seed);
    return seed;
}

void ResetPlatformForTests() {
    // Headless while the queue drains, so that no real event is taken from SDL.
    launchOptions.headless = true;
    Message ignored;
    while (TakeMessage(&ignored)) {
    }
    StopMidiSynth();
    SetMouseSource(nullptr);
    SetDumpWriter(nullptr);
    FinishHeadlessRun();  // closes a dump file and a recording left open
    ResetScriptForTests();
    StopPlatform();
    launchOptions = LaunchOptions{};
}

}  // namespace plat
