/*
 * Runs the game in a child process on SDL's dummy video and audio drivers, as a replay or
 * headless, and reduces its memory samples to one figure. Both public runners go through
 * OnDummyDrivers, which completes the plan and hands it to RunGameChild.
 */
#include "dummy_drivers_run.h"

#include <algorithm>
#include <cstring>

extern char** environ;

namespace {

ChildResult OnDummyDrivers(const std::string& script, ChildSpec plan, bool replay) {
    // None of the test program's own SDL settings: only the dummy drivers
    // and what the test asks for.
    EnvChanges env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SDL_", 4) == 0) env[std::string(*e).substr(0, std::strcspn(*e, "="))] = std::nullopt;
    env["SDL_VIDEODRIVER"] = "dummy";
    env["SDL_AUDIODRIVER"] = "dummy";
    // Applied last, so a plan can replace a dummy driver or set again a variable cleared above.
    for (const auto& [name, value] : plan.env) env[name] = value;
    plan.env = env;
    if (plan.scriptFile.empty()) plan.script = script;
    plan.replay = replay;
    if (plan.dumps == Dumps::None) plan.dumps = Dumps::Closing;
    plan.watchMemory = true;
    return RunGameChild(plan);
}

}  // namespace

ChildResult ReplayOnDummyDrivers(const std::string& script, ChildSpec plan) {
    return OnDummyDrivers(script, std::move(plan), true);
}

ChildResult HeadlessOnDummyDrivers(const std::string& script, ChildSpec plan) {
    return OnDummyDrivers(script, std::move(plan), false);
}

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

long SteadyResidentKb(const ChildResult& run) {
    std::vector<long> late(run.residentKb.begin() + long(run.residentKb.size() / 2), run.residentKb.end());
    if (late.empty()) return 0;
    // Only the middle value needs its sorted place. Of 10 looks the last 5 are kept, and the third
    // smallest is returned.
    std::nth_element(late.begin(), late.begin() + long(late.size() / 2), late.end());
    return late[late.size() / 2];
}
