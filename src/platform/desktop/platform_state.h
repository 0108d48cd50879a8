// State shared by the platform's own modules; never included outside src/platform.
#pragma once
#include <SDL.h>

#include "platform/display.h"
#include "platform/platform.h"

namespace plat {

struct Window {
    SDL_Window* sdlWindow = nullptr;  // null for a window that shows nothing
};

SDL_Window* CurrentSdlWindow();
// The last window made was a real one (it may have gone since).
bool RealWindowMade();
// What SetVerbose asked.
bool Verbose();

}  // namespace plat
