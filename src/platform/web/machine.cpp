// The browser's machine as the platform's calls: start-up, the window and its
// messages, the clock, Esc, the message box and the program's folder.
#include <emscripten.h>

#include <cstdio>
#include <deque>

#include "platform/clock.h"
#include "platform/gamepad.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/midi_synth.h"
#include "platform/platform.h"
#include "platform/program_folder.h"
#include "platform/web/machine.h"
#include "platform/web/page_state.h"
#include "platform/window.h"

namespace plat {

namespace {
Window theWindow;
bool windowExists = false;
std::deque<Message> postedMessages;
}  // namespace

Window* ShownWindow() { return windowExists && theWindow.shows ? &theWindow : nullptr; }

// The page is the only display there is: nothing to choose, nothing to start.
void ChooseDrivers(bool) {}
bool StartPlatform(const char**) { return true; }
void StopPlatform() {}
// The page presents on its one canvas: nothing to say.
void SetVerbose(bool) {}

void ResetPlatformForTests() {
    ForgetPostedMessages();
    StopMidiSynth();
    StopPlatform();
}

Window* CreateMainWindow(const char*, bool) {
    theWindow.shows = true;
    windowExists = true;
    return &theWindow;
}

Window* CreateOffscreenWindow() {
    theWindow.shows = false;
    windowExists = true;
    return &theWindow;
}

void DestroyMainWindow(Window* window) {
    if (!window || !windowExists) return;
    window->shows = false;
    windowExists = false;
}

// The page's own events (clicks, keys, focus) are read as state each frame,
// so the queue holds only what the program posts itself.
bool TakeMessage(Message* message) {
    if (postedMessages.empty()) return false;
    *message = postedMessages.front();
    postedMessages.pop_front();
    return true;
}

void PostMessageToLoop(MessageKind kind, int32_t code) {
    Message m;
    m.kind = kind;
    m.code = code;
    postedMessages.push_back(m);
}

void ForgetPostedMessages() { postedMessages.clear(); }

uint32_t TickCount() { return web_clock_ms(); }
uint64_t FineClock() { return uint64_t(emscripten_get_now() * 1e6); }

// The page's thread cannot sleep: short waits spin on the fine clock.
void Delay(uint32_t ms) {
    const double until = emscripten_get_now() + ms;
    while (emscripten_get_now() < until) {
    }
}

// The page's frames come no sooner than the floor after the last one began
// (frames.js), so there is never anything left to wait for here.
void WaitUntilElapsed(uint32_t, uint64_t, uint32_t) {}

// A gamepad's Back held for a second is Esc too.
bool IsEscapeHeld() { return web_escape_read() != 0 || GamepadAsksToEnd(); }

void ShowSystemCursor(bool visible) {
    if (visible) web_mouse_release();
}

void ShowModalMessage(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    ShowSystemCursor(true);
    web_message_box(caption, text);
}

// The program's files lie at the top of its own file system.
std::string ProgramFolder() { return std::string(); }

}  // namespace plat
