/*
 * Records and shows a fatal message, then asks for the end through both a posted Close message and
 * quitRequested.
 */
#include "core/fatal_error.h"

#include "session/device_calls.h"
#include "session/devices.h"

int32_t quitRequested = 0;
const char* fatalMessages[kMaxFatalMessages];
int32_t fatalMessageCount = 0;

void ReportFatalError(const char* message) {
    // Past 32 messages, the text is shown but not recorded.
    if (fatalMessageCount < kMaxFatalMessages) fatalMessages[fatalMessageCount++] = message;
    session::ShowSystemCursor(true);
    session::ShowModalMessage("Error Message", message);
    session::PostMessageToLoop(plat::MessageKind::Close, 0);
    quitRequested = 1;
}
