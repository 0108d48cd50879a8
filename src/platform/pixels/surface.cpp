/*
 * Gives out pixel access, format, source key and clip list of 16-bit surfaces, each call refusing
 * a null surface or clipper. Locking and setting a key both discard the key runs worked out
 * earlier.
 */
#include "platform/pixels/surface.h"

#include "platform/pixels/display_objects.h"

namespace plat {

PixelFormat FormatOf(bool rgb555) {
    if (rgb555) return PixelFormat{16, 0x7C00, 0x03E0, 0x001F};
    return PixelFormat{16, 0xF800, 0x07E0, 0x001F};
}

int32_t SurfaceWidth(const Surface* surface) { return surface ? surface->width : 0; }
int32_t SurfaceHeight(const Surface* surface) { return surface ? surface->height : 0; }

bool LockSurface(Surface* surface, uint16_t** pixels, int32_t* pitchBytes, PixelFormat* format) {
    // One lock at a time: a second lock fails until UnlockSurface, as does a surface without
    // pixels.
    if (!surface || surface->locked || surface->pixels.empty()) return false;
    surface->locked = true;
    // The caller may write through the pointer, so key runs found in the old pixels no longer
    // hold.
    surface->keyRunsValid = false;
    *pixels = surface->pixels.data();
    *pitchBytes = surface->width * 2;
    if (format) *format = FormatOf(surface->rgb555);
    return true;
}

void UnlockSurface(Surface* surface) {
    if (surface) surface->locked = false;
}

bool GetSurfacePixelFormat(const Surface* surface, PixelFormat* format) {
    if (!surface) return false;
    *format = FormatOf(surface->rgb555);
    return true;
}

void SetSourceKey(Surface* surface, uint32_t key) {
    if (!surface) return;
    surface->hasKey = true;
    surface->key = static_cast<uint16_t>(key & 0xFFFF);
    surface->keyRunsValid = false;
}

bool SetClipList(Clipper* clipper, const Rect* rects, int32_t count) {
    if (!clipper || count < 0) return false;
    // Copies the rectangles, so the caller's array may go afterwards; a count of 0 empties the
    // list.
    clipper->rects.assign(rects, rects + count);
    return true;
}

bool AttachClipper(Surface* surface, Clipper* clipper) {
    if (!surface || !clipper) return false;
    surface->clipper = clipper;
    return true;
}

void ReleaseClipper(Clipper* clipper) { delete clipper; }

}  // namespace plat
