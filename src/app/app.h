// The application shell: start-up, one frame, shutdown, fatal errors.
#pragma once
#include <cstdint>

#include "platform/window.h"

extern plat::Window* mainWindow;
extern int32_t quitRequested;
extern uint32_t frameStart;

// Texts shown through the error box, in order (for the headless dump).
constexpr int kMaxFatalMessages = 32;
extern const char* fatalMessages[kMaxFatalMessages];
extern int32_t fatalMessageCount;

int32_t GameInit();
int32_t GameFrame();
int32_t GameShutdown();
void ReportFatalError(const char* message);
