// The game on SDL's dummy drivers (real mixing and synthesis, no screen or
// sound card), live with --replay or headless, with its memory watched and
// only its closing dump kept (every dump when the plan asks): for the tests of what sounds and songs cost.
#pragma once
#include <string>

#include "game_child.h"

// `plan` gives the rest: the data folder, limits, a script file of the
// test's own, SDL_AUDIODRIVER or other variables for the run.
ChildResult ReplayOnDummyDrivers(const std::string& script, ChildSpec plan = {});
ChildResult HeadlessOnDummyDrivers(const std::string& script, ChildSpec plan = {});

// The resident memory of the run's second half, past start-up and before
// the few looks at its shutdown: the median of those looks.
long SteadyResidentKb(const ChildResult& run);

// True in a build with AddressSanitizer, which needs more address space than
// any limit a test could set.
bool UnderAddressSanitizer();
