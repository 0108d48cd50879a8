/*
 * Holds the launch options that the queries here read, and starts and stops the platform by them.
 * StartSession stores them first, because StepFails and ChooseInputs depend on them. A script's
 * seed and failed steps come from Headless().
 */
#include "session/session.h"

#include <cstring>
#include <ctime>
#include <string>

#include "platform/platform.h"
#include "session/headless.h"
#include "session/inputs.h"
#include "session/recorder.h"
#include "session/session_state.h"

namespace session {

namespace {
// Copied shallowly: the strings its pointers name must outlive the session.
LaunchOptions launchOptions;
}  // namespace

const LaunchOptions& Options() { return launchOptions; }
bool IsHeadless() { return launchOptions.headless; }
bool IsReplaying() { return launchOptions.replayPath != nullptr; }
bool IsScripted() { return IsHeadless() || IsReplaying(); }

bool StepFails(const char* stepName) {
    if (launchOptions.failStep && std::strcmp(launchOptions.failStep, stepName) == 0) return true;
    // A replay in the window ignores the script's failed steps; only --fail-step counts there.
    if (!launchOptions.headless) return false;
    for (const std::string& failed : Headless().failedSteps)
        if (failed == stepName) return true;
    return false;
}

bool StartSession(const LaunchOptions& options, const char** whyNot) {
    launchOptions = options;
    ChooseInputs();
    plat::ChooseDrivers(options.headless);
    plat::SetVerbose(options.verbose);
    if (StepFails("window")) {
        if (whyNot) *whyNot = "no video device";
        return false;
    }
    return plat::StartPlatform(whyNot);
}

void StopSession() { plat::StopPlatform(); }

uint32_t RandomSeed() {
    const uint32_t seed = IsScripted() ? Headless().seed : static_cast<uint32_t>(std::time(nullptr));
    RecordSeed(seed);
    return seed;
}

void ResetSessionForTests() {
    plat::ResetPlatformForTests();
    SetHand(nullptr);
    SetDumpWriter(nullptr);
    FinishHeadlessRun();  // closes a dump file and a recording left open
    ResetScriptForTests();
    launchOptions = LaunchOptions{};
    // Must follow the clearing of the options, or the old run's inputs would be chosen again.
    ChooseInputs();
}

}  // namespace session
