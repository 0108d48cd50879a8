#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/desktop/platform_state.h"
#include "platform/desktop/window_events.h"

namespace plat {

// Where the game holds the pointer the crosshair stands for the cursor and
// SDL hides it; where the pointer is free (a title screen in a window, a
// window without focus) nothing else marks it, so it stays shown. Only a
// message box changes that for good.
void ShowSystemCursor(bool visible) {
    if (!visible) return;
    FreePointerForGood();
    SDL_ShowCursor(SDL_ENABLE);
}

void ShowModalMessage(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    ShowSystemCursor(true);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, CurrentSdlWindow());
}

}  // namespace plat
