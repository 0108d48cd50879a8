// The fatal-error report every layer may make, the texts it has shown (the
// headless dump lists them), and the program's quit request that it raises.
#pragma once
#include <cstdint>

extern int32_t quitRequested;

// Texts shown through the error box, in order.
constexpr int kMaxFatalMessages = 32;
extern const char* fatalMessages[kMaxFatalMessages];
extern int32_t fatalMessageCount;

// Shows the message in a box over a visible cursor, then asks the loop to close.
void ReportFatalError(const char* message);
