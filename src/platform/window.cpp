#include "platform/window.h"

#include <SDL.h>

#include <deque>

#include "platform/display.h"
#include "platform/headless.h"
#include "platform/platform_state.h"
#include "platform/recorder.h"

namespace plat {

namespace {
Window theWindow;
// Tells whether the window is there, since a headless one has a null sdlWindow too.
bool windowExists = false;
// Has no lock, so posting and taking must happen on the same thread.
std::deque<Message> postedMessages;
}  // namespace

SDL_Window* CurrentSdlWindow() { return windowExists ? theWindow.sdlWindow : nullptr; }

Window* CreateMainWindow(const char* title) {
    if (!IsHeadless()) {
        Uint32 flags = SDL_WINDOW_SHOWN;
        // This size also serves in fullscreen when the desktop mode cannot be read.
        int w = 1280, h = 960;
        if (!Options().windowed) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
            SDL_DisplayMode mode;
            if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
                w = mode.w;
                h = mode.h;
            }
        }
        theWindow.sdlWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED,
                                               SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!theWindow.sdlWindow) return nullptr;
        // The mouse is read as state once a frame; motion events would only
        // fill the queue in front of the close and quit messages.
        SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
        SDL_EventState(SDL_TEXTINPUT, SDL_IGNORE);
        SDL_EventState(SDL_TEXTEDITING, SDL_IGNORE);
    }
    // Headless runs get here without an SDL window and still receive a non-null Window, so callers
    // can treat null as failure in both cases.
    windowExists = true;
    return &theWindow;
}

void DestroyMainWindow(Window* window) {
    if (!window || !windowExists) return;
    if (window->sdlWindow) SDL_DestroyWindow(window->sdlWindow);
    window->sdlWindow = nullptr;
    windowExists = false;
}

void PostMessageToLoop(MessageKind kind, int32_t code) {
    Message m;
    m.kind = kind;
    m.code = code;
    postedMessages.push_back(m);
}

static bool TranslateEvent(const SDL_Event& e, Message* message) {
    switch (e.type) {
        case SDL_QUIT:
            // SDL also sends a quit after its last window is asked to close. If the first Close
            // has already destroyed the window, this second one is dropped.
            if (!windowExists) return false;
            message->kind = MessageKind::Close;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                message->kind = MessageKind::Close;
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                message->kind = MessageKind::Paint;
                return true;
            }
            break;
        case SDL_KEYDOWN:
            // Alt+F4 closes the window as the system's own shortcut does.
            if (e.key.keysym.sym == SDLK_F4 && (e.key.keysym.mod & KMOD_ALT)) {
                message->kind = MessageKind::Close;
                return true;
            }
            break;
        default:
            break;
    }
    message->kind = MessageKind::Other;
    return true;
}

bool TakeMessage(Message* message) {
    if (!postedMessages.empty()) {
        *message = postedMessages.front();
        postedMessages.pop_front();
        return true;
    }
    if (IsHeadless()) return false;
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    if (!TranslateEvent(e, message)) return false;
    return true;
}

namespace {

// Waits until the real time since the replay's base frame has caught up with
// the recorded ticks. A jump back or of more than a second (frames that read
// no clock, a recording made of pieces) starts a new base instead.
void PaceReplay(HeadlessState& h) {
    const uint32_t tick = ScriptClockForFrame(h.frame);
    const uint32_t now = SDL_GetTicks();
    // Milliseconds the replay is ahead of the recording. With base tick 1000, tick 1016 and 5 ms
    // of real time gone, due is 11. The signed cast shows a step back as negative even across a
    // wrap of the tick count.
    const int64_t due = int64_t(int32_t(tick - h.replayBaseTick)) - int64_t(uint32_t(now - h.replayBaseReal));
    if (!h.replayPaced || int32_t(tick - h.replayBaseTick) < 0 || due > 1000) {
        h.replayPaced = true;
        h.replayBaseTick = tick;
        h.replayBaseReal = now;
        return;
    }
    // Measured from the base and not from the previous frame, so small delays do not add up; a
    // replay that is behind skips the wait until it has caught up.
    const uint32_t target = tick - h.replayBaseTick;
    while (SDL_GetTicks() - h.replayBaseReal < target) {
        // The last 2 ms are spun, because SDL_Delay may sleep longer than asked.
        if (target - (SDL_GetTicks() - h.replayBaseReal) > 2) SDL_Delay(1);
    }
}

}  // namespace

bool BeginLoopPass() {
    HeadlessState& h = Headless();
    // Frames are numbered in 32 bits: a run ends after frame 2^32 - 1 at the latest.
    if (IsScripted() && (h.frame >= h.frames || h.frame == UINT32_MAX)) return false;
    ++h.frame;
    h.readsThisFrame = 0;
    h.current = nullptr;
    if (!IsScripted()) return true;
    while (h.nextEvent < h.events.size() && h.events[h.nextEvent].frame < h.frame) ++h.nextEvent;
    if (h.nextEvent < h.events.size() && h.events[h.nextEvent].frame == h.frame) {
        const ScriptFrame& f = h.events[h.nextEvent];
        h.current = &f;
        h.pendingX += f.moveX;
        h.pendingY += f.moveY;
        if (f.setsButtons) h.heldButtons = f.buttons;
    }
    if (IsReplaying()) PaceReplay(h);
    return true;
}

void EndLoopPass() {
    HeadlessState& h = Headless();
    h.lastDrawnFrame = h.frame;
    const ScriptFrame* f = IsScripted() ? h.current : nullptr;
    EndRecordedFrame(h.frame, f && f->dump);
    if (!f) return;
    for (const std::string& path : f->shots) TakeScreenshot(path);
    if (f->dump) WriteDumpLine();
}

}  // namespace plat
