// The application shell, at the top: the entry point, start-up, the message
// loop's pass with one frame, shutdown. It chooses the session from the
// command line and hands the session the built-in player's hand and the dump
// line; everything else it reaches through the layers below.
#pragma once
#include <cstdint>

#include "platform/window.h"

extern plat::Window* mainWindow;
extern uint32_t frameStart;

int32_t GameInit();
int32_t GameFrame();
int32_t GameShutdown();
