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

// Makes the window titled `title`: the whole screen, or (`windowed`) a
// window of the largest whole multiple of 640x480 that fits the desktop.
// Null when it cannot be made.
Window* CreateMainWindow(const char* title, bool windowed);
// A window that shows nothing and needs no display: its display draws into
// memory only, and it has no pointer and no events of its own.
Window* CreateOffscreenWindow();
void DestroyMainWindow(Window* window);

// Takes at most one message; false when none is waiting.
bool TakeMessage(Message* message);
// Queues a message for the loop (the close request, the quit message).
void PostMessageToLoop(MessageKind kind, int32_t code = 0);

// Forgets the messages posted and not yet taken.
void ForgetPostedMessages();

}  // namespace plat
