// The window's icon: the asset generator's 64x64 desktop icon, built into the
// program (see the top CMakeLists.txt), so that the window has it wherever
// the game was started and whatever its data folder holds.
#include <SDL.h>

#include "platform/desktop/window_events.h"

namespace plat {

#ifdef LOPSTRIKE_WINDOW_ICON
namespace {
constexpr int kIconSize = 64;
const unsigned char kIconPixels[kIconSize * kIconSize * 4] = {
#include "platform/window_icon_pixels.inc"  // generated at build time
};
}  // namespace

void SetGameWindowIcon(SDL_Window* window) {
    // RGBA32 names the bytes' order in memory on any machine.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(kIconPixels), kIconSize,
                                                           kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}
#else
// A build without the generated icon (the fuzz targets) has a window without one.
void SetGameWindowIcon(SDL_Window*) {}
#endif

}  // namespace plat
