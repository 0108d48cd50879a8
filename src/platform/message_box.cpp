/*
 * Reports an error on standard error and, outside headless runs, in a modal box with the cursor
 * shown first.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/platform_state.h"

namespace plat {

void ShowSystemCursor(bool visible) {
    if (IsHeadless()) return;
    // SDL hides the cursor in relative mode, so SDL_ShowCursor alone would not bring it back.
    if (visible) SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void ShowModalMessage(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (IsHeadless()) return;  // never blocks a scripted run
    ShowSystemCursor(true);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, CurrentSdlWindow());
}

}  // namespace plat
