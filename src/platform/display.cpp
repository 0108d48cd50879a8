/*
 * Builds the chain from a display to the picture shown: a device, its mode, then a primary surface
 * owning a back buffer, which Flip passes on to be presented. The mode has to be set before the
 * primary is made, because the primary and its back buffer take their size from the display.
 * CurrentBackBuffer answers from one file-wide pointer, which GetBackBuffer sets and releasing
 * that primary clears.
 */
#include "platform/display.h"

#include <cstddef>

#include "platform/pixels/display_objects.h"
#include "platform/present.h"

namespace plat {

namespace {

Surface* currentBackBuffer = nullptr;

}  // namespace

Surface* NewSurface(Display* display, int32_t width, int32_t height) {
    // A negative side would become a huge count in the size_t casts below; the largest surface let
    // through is 16384 x 16384, or 268,435,456 pixels.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    Surface* s = new Surface;
    s->width = width;
    s->height = height;
    s->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    s->rgb555 = display->rgb555;
    s->display = display;
    return s;
}

Surface* CurrentBackBuffer() { return currentBackBuffer; }

Display* CreateDisplayDevice(Window* window, bool rgb555) {
    Display* d = new Display;
    d->window = window;
    d->rgb555 = rgb555;
    if (!WindowShowsPictures(window)) return d;  // it draws into memory only
    if (!StartPresenting(d)) {
        delete d;
        return nullptr;
    }
    return d;
}

bool SetExclusiveScreen(Display* display) { return display != nullptr; }

bool SetDisplayMode(Display* display, int32_t width, int32_t height, int32_t bitsPerPixel) {
    if (!display || bitsPerPixel != 16) return false;
    display->width = width;
    display->height = height;
    return SetPresentedSize(display, width, height);
}

Surface* CreatePrimarySurface(Display* display) {
    if (!display || display->width <= 0) return nullptr;
    Surface* primary = NewSurface(display, display->width, display->height);
    if (!primary) return nullptr;
    // The primary keeps its width and height but an empty pixel vector, so code must not index its
    // pixels; drawing belongs in the back buffer.
    primary->pixels.clear();
    if (!PreparePresenting(primary)) {
        ReleasePresenting(primary);
        delete primary;
        return nullptr;
    }
    primary->backBuffer = NewSurface(display, display->width, display->height);
    return primary;
}

Surface* GetBackBuffer(Surface* primary) {
    if (!primary) return nullptr;
    currentBackBuffer = primary->backBuffer;
    return primary->backBuffer;
}

Surface* CreateOffscreenSurface(Display* display, int32_t width, int32_t height) {
    if (!display) return nullptr;
    return NewSurface(display, width, height);
}

void ReleaseSurface(Surface* surface) {
    if (!surface) return;
    if (surface->backBuffer) {
        // Without this CurrentBackBuffer would go on returning a deleted surface; the comparison
        // leaves the pointer alone when it belongs to another primary.
        if (currentBackBuffer == surface->backBuffer) currentBackBuffer = nullptr;
        delete surface->backBuffer;
    }
    ReleasePresenting(surface);
    delete surface;
}

void ReleaseDisplayDevice(Display* display) {
    if (!display) return;
    StopPresenting(display);
    delete display;
}

Clipper* CreateClipper(Display* display) {
    if (!display) return nullptr;
    return new Clipper;
}

bool Flip(Surface* primary) {
    if (!primary || !primary->backBuffer) return false;
    PresentBackBuffer(primary);
    return true;
}

}  // namespace plat
