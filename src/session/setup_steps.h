// The set-up steps that can be made to fail (--fail-step, or a script's
// `fail` line): the names the session passes to StepFails, in one list.
#pragma once
#include <cstddef>

namespace session {

struct SetupStep {
    const char* name;
    // It can fail on a real machine (no sound card, no soundfont), so a
    // recording keeps it and a script may name it with `fail`.
    bool recordable;
};

extern const SetupStep kSetupSteps[];
extern const size_t kSetupStepCount;

bool IsSetupStep(const char* name);
bool IsRecordableStep(const char* name);

}  // namespace session
