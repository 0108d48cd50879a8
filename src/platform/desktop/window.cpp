#include "platform/window.h"

#include <SDL.h>

#include <deque>

#include "platform/display.h"
#include "platform/desktop/platform_state.h"
#include "platform/process.h"
#include "platform/desktop/window_events.h"
#include "platform/input_machine.h"

namespace plat {

namespace {
Window theWindow;
bool windowExists = false;
bool realWindowMade = false;
std::deque<Message> postedMessages;
bool endSignalAnswered = false;
}  // namespace

SDL_Window* CurrentSdlWindow() { return windowExists ? theWindow.sdlWindow : nullptr; }
bool RealWindowMade() { return realWindowMade; }

// Runs while SDL gathers events, before any is taken: a focus loss frees the
// pointer and an expose is painted again even with many events waiting.
static int WatchWindowEvents(void*, SDL_Event* e) {
    // Presses are noted as they come, so that one let go before the next
    // reading still counts.
    if (e->type == SDL_MOUSEBUTTONDOWN) NoteClickInWindow(e->button.button);
    if (e->type == SDL_KEYDOWN && e->key.keysym.scancode == SDL_SCANCODE_ESCAPE && !e->key.repeat) NoteEscapePressed();
    if (e->type != SDL_WINDOWEVENT) return 0;
    switch (e->window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: NoteFocusLost(); break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: PresentAgain(); break;
        default: break;
    }
    return 0;
}

Window* CreateMainWindow(const char* title, bool windowed) {
    theWindow.sdlWindow = CreateGameWindow(title, windowed);
    if (!theWindow.sdlWindow) return nullptr;
    SetGameWindowIcon(theWindow.sdlWindow);
    realWindowMade = true;
    // The mouse is read as state once a frame; motion events would only
    // fill the queue in front of the close and quit messages.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    SDL_EventState(SDL_TEXTINPUT, SDL_IGNORE);
    SDL_EventState(SDL_TEXTEDITING, SDL_IGNORE);
    SDL_AddEventWatch(WatchWindowEvents, nullptr);
    windowExists = true;
    return &theWindow;
}

Window* CreateOffscreenWindow() {
    theWindow.sdlWindow = nullptr;
    realWindowMade = false;
    windowExists = true;
    return &theWindow;
}

void DestroyMainWindow(Window* window) {
    if (!window || !windowExists) return;
    if (window->sdlWindow) {
        SDL_DelEventWatch(WatchWindowEvents, nullptr);
        SDL_DestroyWindow(window->sdlWindow);
    }
    window->sdlWindow = nullptr;
    windowExists = false;
}

void ForgetPostedMessages() {
    postedMessages.clear();
    endSignalAnswered = false;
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
            // Alt+Enter is the desktop's own business: the game sees nothing of it.
            if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                (e.key.keysym.mod & KMOD_ALT) && !e.key.repeat)
                ToggleFullScreen(theWindow.sdlWindow);
            break;
        default:
            break;
    }
    message->kind = MessageKind::Other;
    return true;
}

bool TakeMessage(Message* message) {
    // A signal to end is the system's close, as a window manager's is, and
    // takes the same road: the best is saved and the outputs are finished.
    if (EndSignal() && !endSignalAnswered) {
        endSignalAnswered = true;
        message->kind = MessageKind::Close;
        return true;
    }
    SDL_Event e;
    bool taken = false;
    if (windowExists && theWindow.sdlWindow) {
        if (postedMessages.empty()) taken = SDL_PollEvent(&e) == 1;
        else SDL_PumpEvents();
        UpdatePointerHold();
        KeepWindowFitted(theWindow.sdlWindow);
    }
    if (!postedMessages.empty()) {
        *message = postedMessages.front();
        postedMessages.pop_front();
        return true;
    }
    if (!taken) return false;
    return TranslateEvent(e, message);
}

}  // namespace plat
