// Redrawing only what changed. Each frame starts by laying its background on
// the back buffer: the background picture, or the title's fill colour. Where
// the back buffer still holds last frame's picture over that same background,
// only the parts drawn over it since then need to go back, and the frame
// comes out the same, pixel for pixel, as after a whole copy.
//
// Every write to the back buffer goes through the drawing operations of
// graphics/display.h, which record what they cover here. Anything the record
// cannot vouch for (a lock of the back buffer, new pictures, a new display,
// too many parts) makes the next background a whole copy.
#pragma once
#include <cstdint>

#include "platform/display.h"

constexpr int32_t kRedrawRects = 2048;
constexpr int32_t kRedrawPixels = 4096;

struct RedrawRecord {
    int32_t known;           // 1 while the back buffer is the background outside the parts below
    plat::Surface* buffer;   // the back buffer it speaks of
    plat::Surface* picture;  // the background picture, or null for the fill colour
    uint32_t color;
    int32_t width, height;  // of the back buffer
    int32_t rectCount;
    int32_t pixelCount;
    int64_t area;  // pixels the parts cover, overlaps counted twice
    plat::Rect rects[kRedrawRects];
    uint32_t pixels[kRedrawPixels];  // single pixels, by index in the back buffer
    uint32_t restores, wholeCopies;  // how the background was laid so far
};

extern RedrawRecord redrawRecord;
// 1: every background is a whole copy, for comparing the two ways.
extern int32_t redrawWhole;

// Puts the background `picture` (or, when null, the fill `color`) back under
// the parts drawn since it was laid; false, when that cannot be trusted or the
// parts cover more than half the screen, and a whole copy is due.
bool RestoreBackground(plat::Surface* picture, uint32_t color);
// After a whole copy or fill: `laid` when it reached every pixel.
void BackgroundLaid(bool laid, plat::Surface* picture, uint32_t color);

// A blit's destination, cut to the screen here.
void NoteDrawnRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
// NotePlottedPixel is with LockBackBufferToPlot in graphics/display.h.
// The back buffer may hold anything: the next background is a whole copy.
void ForgetBackBuffer();

// A copy of the back buffer's `count` pixels, touching no record.
bool ReadBackBuffer(uint16_t* out, int32_t count);
