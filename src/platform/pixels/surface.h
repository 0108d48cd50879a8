// Surfaces of 16-bit pixels as pixel work sees them: rectangles, formats,
// locks, keys, clip lists, blits and fills. The same on both machines and in
// every run mode; making and showing surfaces is the display's (display.h).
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

int32_t SurfaceWidth(const Surface* surface);
int32_t SurfaceHeight(const Surface* surface);

bool LockSurface(Surface* surface, uint16_t** pixels, int32_t* pitchBytes, PixelFormat* format);
void UnlockSurface(Surface* surface);
bool GetSurfacePixelFormat(const Surface* surface, PixelFormat* format);
void SetSourceKey(Surface* surface, uint32_t key);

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

}  // namespace plat
