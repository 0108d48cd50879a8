// The application shell: start-up, one frame, shutdown.
#pragma once
#include <cstdint>

#include "platform/window.h"

extern plat::Window* mainWindow;
extern uint32_t frameStart;

int32_t GameInit();
int32_t GameFrame();
int32_t GameShutdown();
