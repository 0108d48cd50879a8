#pragma once
#include <cstdint>

#include "session/session.h"

// The whole program: window, start-up, the message loop with one frame per
// pass, shutdown. Gives the exit code.
int RunGame(const session::LaunchOptions& options);

// The same in pieces, for whoever owns the loop (the native loop in RunGame,
// or a host that calls one pass per display frame). StartApplication is false
// when the window cannot be made (said on standard error; the exit code is
// then 1); RunLoopPass is false once the loop is over; StopApplication shuts
// down and gives the exit code.
bool StartApplication(const session::LaunchOptions& options);
bool RunLoopPass();
int StopApplication();

// The frame (counted from 1) in which the run's first game began, or 0
// while it has not left the title screen.
uint32_t FirstGameFrame();

// Hands the mouse to the built-in player (or gives it back).
void EnableAutoplay(bool on);
