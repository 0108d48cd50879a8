#pragma once
#include "platform/platform.h"

// The whole program: window, start-up, the message loop with one frame per
// pass, shutdown. Gives the exit code.
int RunGame(const plat::LaunchOptions& options);
