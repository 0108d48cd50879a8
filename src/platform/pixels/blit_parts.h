// Blits that skip the clip work, and the copies and fills of many small
// parts at once that put a picture back under what was drawn over it.
#pragma once
#include <cstdint>

#include "platform/pixels/surface.h"

namespace plat {

// Blit of the w x h pixels at (sx, sy) of `src` to (x, y) of `dst` when it
// needs no clipping: wholly on `dst`, and no clip list or one clip rectangle
// holding it. Draws exactly what Blit would; false, drawing nothing, when it
// does not apply (Blit then does the work). Plain numbers, not rectangles:
// callers have just stored them one by one, and reading them back as one
// wide value would wait for the stores.
bool BlitInside(Surface* dst, int32_t x, int32_t y, Surface* src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                uint32_t flags);

// True when a whole-surface blit onto `dst` reaches every pixel of it.
bool BlitsReachWhole(const Surface* dst);

// Copies each rectangle of `src` onto the same place of `dst`, a surface of
// the same size; false, copying nothing, when the sizes differ, either is
// locked or a rectangle is not wholly on them.
bool CopyRectsInPlace(Surface* dst, const Surface* src, const Rect* rects, int32_t count);
// Sets each rectangle of `dst` to `color`; false, filling nothing, as above.
bool FillRects(Surface* dst, const Rect* rects, int32_t count, uint32_t color);

// The same for the blocks of 32 pixels set in `rowBlocks`: bit k of
// rowBlocks[y] stands for pixels 32k to 32k + 31 of row y (those on the
// surface), for the first `rows` rows. False, copying or filling nothing, as
// above, or when a bit or a row lies wholly past the surface's edge.
constexpr int32_t kBlockPixels = 32;
bool CopyBlocksInPlace(Surface* dst, const Surface* src, const uint32_t* rowBlocks, int32_t rows);
bool FillBlocks(Surface* dst, const uint32_t* rowBlocks, int32_t rows, uint32_t color);

// The same for single pixels, each given by its index in the surface's pixels.
bool CopyPixelsInPlace(Surface* dst, const Surface* src, const uint32_t* indices, int32_t count);
bool FillPixelsAt(Surface* dst, const uint32_t* indices, int32_t count, uint32_t color);

}  // namespace plat
