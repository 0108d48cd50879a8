// The one window and its message queue.
#pragma once
#include <cstdint>

namespace plat {

enum class MessageKind { Create, Paint, Close, Destroy, Quit, Other };

struct Message {
    MessageKind kind = MessageKind::Other;
    int32_t code = 0;  // the exit code carried by Quit
};

struct Window;  // opaque

// Makes the window titled `title`: the whole screen, or with --windowed a
// window of the largest whole multiple of 640x480 that fits the desktop.
// Null when it cannot be made.
Window* CreateMainWindow(const char* title);
void DestroyMainWindow(Window* window);

// Takes at most one message; false when none is waiting.
bool TakeMessage(Message* message);
// Queues a message for the loop (the close request, the quit message).
void PostMessageToLoop(MessageKind kind, int32_t code = 0);

// Called at the top of every message-loop pass. In a headless run this starts
// the next scripted frame and gives false once the script's last frame is
// done; a live run always gives true.
bool BeginLoopPass();
// Called after every pass's frame: headless dumps and screenshots happen here.
void EndLoopPass();

}  // namespace plat
