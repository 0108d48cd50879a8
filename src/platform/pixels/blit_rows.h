// The inner loops of the blits and the fill, on the path blit.h selects; used
// only by the display's own files.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/pixels/blit.h"

namespace plat {

// Copies `rows` rows of `count` pixels from `from` to `to` (strides in
// pixels), leaving the destination pixel where the source holds `key`.
// `runs` lies over the source like its pixels (same stride): how many key
// pixels start at each, at most 255, counted to the end of the source row.
// Source and destination must not overlap.
void CopyKeyedRows(PixelPath path, uint16_t* to, int32_t toStride, const uint16_t* from, int32_t fromStride,
                   const uint8_t* runs, int32_t count, int32_t rows, uint16_t key);

// Sets n pixels to `value`.
void FillPixels(PixelPath path, uint16_t* to, size_t n, uint16_t value);

}  // namespace plat
