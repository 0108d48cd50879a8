// Presenting the back buffer on the page's canvas: only a frame that differs
// from the last one shown. The page's style scales the canvas.
#include "platform/present.h"

#include <cstring>

#include "platform/display_objects.h"
#include "platform/web/machine.h"
#include "platform/web/page_state.h"

namespace plat {

namespace {
uint64_t presentedFrames = 0;
}  // namespace

bool WindowShowsPictures(const Window* window) { return window && window->shows; }
bool SetPresentedSize(Display*, int32_t, int32_t) { return true; }

bool StartPresenting(Display* display) {
    display->intoWindowPixels = true;
    return true;
}

void StopPresenting(Display*) {}

bool PreparePresenting(Surface* primary) {
    primary->presented.clear();
    return web_display_open(primary->width, primary->height) != 0;
}

void ReleasePresenting(Surface* primary) { primary->presented.clear(); }

void PresentBackBuffer(Surface* primary) {
    Surface* back = primary->backBuffer;
    if (!back || !primary->display->window || !WindowShowsPictures(primary->display->window)) return;
    // The canvas shows only 5-6-5 pictures, and a 5-5-5 back buffer is made
    // only for a window that shows nothing.
    if (back->rgb555) return;
    if (back->pixels.size() == primary->presented.size() &&
        std::memcmp(back->pixels.data(), primary->presented.data(), back->pixels.size() * 2) == 0)
        return;
    primary->presented = back->pixels;
    web_display_present(back->pixels.data(), back->width * 2);
    ++presentedFrames;
}

uint64_t PresentedFrameCount() { return presentedFrames; }
bool PresentsIntoWindowPixels(const Display* display) { return display && display->intoWindowPixels; }

}  // namespace plat
