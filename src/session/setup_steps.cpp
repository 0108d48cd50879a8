/*
 * Answers questions about set-up step names from one fixed table, where an unknown name gets
 * false.
 */
#include "session/setup_steps.h"

#include <cstring>

namespace session {

const SetupStep kSetupSteps[] = {
    {"window", false},      {"display", false},      {"cooperation", false},
    {"mode", false},        {"primary", false},      {"backbuffer", false},
    {"clipper", false},     {"input", false},        {"mouse", false},
    {"mouse-access", false}, {"mouse-format", false}, {"mouse-acquire", false},
    {"sound", true},        {"music", true},         {"soundfont", true},
};
const size_t kSetupStepCount = sizeof kSetupSteps / sizeof kSetupSteps[0];

namespace {
// Null matches no entry: it is tested before strcmp, which must not be given one.
const SetupStep* FindStep(const char* name) {
    for (const SetupStep& s : kSetupSteps)
        if (name && std::strcmp(s.name, name) == 0) return &s;
    return nullptr;
}
}  // namespace

bool IsSetupStep(const char* name) { return FindStep(name) != nullptr; }

// Being in the table is not enough: "mouse" is there but gives false, "sound" gives true.
bool IsRecordableStep(const char* name) {
    const SetupStep* s = FindStep(name);
    return s && s->recordable;
}

}  // namespace session
