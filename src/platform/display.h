// The display device and its surfaces of 16-bit pixels: the presented
// picture, its back buffer, off-screen pictures, pictures read from files,
// shown and written; the pixel work on them is pixels/surface.h's.
#pragma once
#include <cstdint>

#include "platform/pixels/surface.h"

namespace plat {

// On a window that shows nothing the display draws into memory only, in
// RGB 555 when `rgb555` (else 565, as on every real window).
Display* CreateDisplayDevice(Window* window, bool rgb555 = false);
bool SetExclusiveScreen(Display* display);
// 640x480 with 16 bits per pixel is the only mode there is.
bool SetDisplayMode(Display* display, int32_t width, int32_t height, int32_t bitsPerPixel);
Surface* CreatePrimarySurface(Display* display);
Surface* GetBackBuffer(Surface* primary);
Surface* CreateOffscreenSurface(Display* display, int32_t width, int32_t height);
// Reads a BMP file, converts it to the display's format and scales it to the
// given size. Null when the file is missing or unreadable.
Surface* LoadBitmapFile(Display* display, const char* path, int32_t width, int32_t height);
void ReleaseSurface(Surface* surface);  // the primary takes its back buffer with it
void ReleaseDisplayDevice(Display* display);

Clipper* CreateClipper(Display* display);

// Shows the back buffer.
bool Flip(Surface* primary);

// Writes a surface as a 24-bit BMP (screenshots).
bool WriteSurfaceBmp(Surface* surface, const char* path);
// The back buffer of the one display, or null.
Surface* CurrentBackBuffer();

}  // namespace plat
