#include "core/fatal_error.h"

#include "platform/message_box.h"
#include "platform/window.h"

int32_t quitRequested = 0;
const char* fatalMessages[kMaxFatalMessages];
int32_t fatalMessageCount = 0;

void ReportFatalError(const char* message) {
    if (fatalMessageCount < kMaxFatalMessages) fatalMessages[fatalMessageCount++] = message;
    plat::ShowSystemCursor(true);
    plat::ShowModalMessage("Error Message", message);
    plat::PostMessageToLoop(plat::MessageKind::Close, 0);
    quitRequested = 1;
}
