// The inner loop of presenting into 32-bit pixels of the screen's own: the
// back buffer's 16-bit colours widened, each pixel 1, 2 or 3 times across, on
// the path blit.h selects. The plain path looks every colour up in a table
// made by the screen's own converter; the vector paths compute it, and are
// taken only for a screen whose table they give exactly. Used only by the
// display's own files.
#pragma once
#include <cstdint>

#include "platform/pixels/blit.h"

namespace plat {

// One colour of the 16-bit pixel, widened to the byte it takes in a screen
// pixel as (v << times) + ((v * mul + add) >> shift).
struct ColorChannel {
    uint16_t from = 0, mask = 0;  // its place in the 16-bit pixel and its largest value
    uint16_t times = 0, mul = 0, add = 0, shift = 0;
    uint16_t place = 0;  // the bit of the screen pixel where its byte starts
};

struct ScreenColors {
    uint32_t table[65536];  // every 16-bit colour as the screen shows it
    bool computed = false;  // the vector paths give the table's colours
    ColorChannel red, green, blue;
    uint32_t rest = 0;  // the screen pixel's bits that are no colour (alpha)
};

// Once `table` holds every colour: finds how the vector paths compute it for
// a screen pixel with these colour masks, and says whether they can. A
// screen whose colours they cannot compute keeps the table on every path.
bool FindColorComputation(ScreenColors* colors, bool rgb555, uint32_t redMask, uint32_t greenMask,
                          uint32_t blueMask);

// Widens `count` pixels into `count * scale` screen pixels (scale 1 to 3).
void WidenPixels(PixelPath path, const ScreenColors& colors, const uint16_t* from, int32_t count, int32_t scale,
                 uint32_t* to);

}  // namespace plat
