// Display surfaces of 16-bit pixels: the presented picture, its back buffer,
// off-screen pictures, keyed and unkeyed blits, fills, clipping and locks.
#pragma once
#include <cstdint>

namespace plat {

struct Window;

struct Rect {
    int32_t left, top, right, bottom;  // right and bottom exclusive
};

struct PixelFormat {
    uint32_t bitsPerPixel;
    uint32_t redMask, greenMask, blueMask;
};

struct Display;  // the display device
struct Surface;  // a picture in the display's pixel format
struct Clipper;  // a clip list

enum BlitFlags : uint32_t {
    kBlitPlain = 0,
    kBlitKeySource = 1,  // source pixels equal to the source's key are skipped
};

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

int32_t SurfaceWidth(const Surface* surface);
int32_t SurfaceHeight(const Surface* surface);

bool LockSurface(Surface* surface, uint16_t** pixels, int32_t* pitchBytes, PixelFormat* format);
void UnlockSurface(Surface* surface);
bool GetSurfacePixelFormat(const Surface* surface, PixelFormat* format);
void SetSourceKey(Surface* surface, uint32_t key);

Clipper* CreateClipper(Display* display);
bool SetClipList(Clipper* clipper, const Rect* rects, int32_t count);
bool AttachClipper(Surface* surface, Clipper* clipper);
// Detach it from every surface first.
void ReleaseClipper(Clipper* clipper);

// Copies srcRect of src onto dstRect of dst (null rects: the whole surface),
// scaling where the sizes differ. With a clipper on dst the destination is cut
// to the clip list and the source by the same amounts; without one, a blit
// reaching outside dst draws nothing.
bool Blit(Surface* dst, const Rect* dstRect, Surface* src, const Rect* srcRect, uint32_t flags);
bool FillSurface(Surface* dst, uint32_t color);
// Shows the back buffer.
bool Flip(Surface* primary);

// Writes a surface as a 24-bit BMP (screenshots).
bool WriteSurfaceBmp(Surface* surface, const char* path);
// The back buffer of the one display, or null.
Surface* CurrentBackBuffer();

}  // namespace plat
