#include "platform/platform.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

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
}  // namespace

const LaunchOptions& Options() { return launchOptions; }
bool IsHeadless() { return launchOptions.headless; }

bool StepFails(const char* stepName) {
    if (launchOptions.failStep && std::strcmp(launchOptions.failStep, stepName) == 0) return true;
    if (!launchOptions.headless) return false;
    for (const std::string& failed : Headless().failedSteps)
        if (failed == stepName) return true;
    return false;
}

bool StartPlatform(const LaunchOptions& options, const char** whyNot) {
    launchOptions = options;
    if (options.headless) {
        // Headless runs never touch a real screen or sound card.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (StepFails("window") || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (whyNot) *whyNot = StepFails("window") ? "no video device" : SDL_GetError();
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
