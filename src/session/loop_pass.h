// The session's side of each pass of the message loop.
#pragma once

namespace session {

// At the top of every pass: starts the next frame. A scripted run takes that
// frame's events (a replay first waits for its recorded pace) and gives false
// once the script's last frame is done; a live run always gives true.
bool BeginLoopPass();
// After every pass's frame: the recording's frame, then the script's
// screenshots and dump line for it.
void EndLoopPass();

}  // namespace session
