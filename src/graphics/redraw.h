// Redrawing only what changed. Each frame starts by laying its background on
// the back buffer: the background picture, or the title's fill colour. Where
// the back buffer still holds last frame's picture over that same background,
// only the parts drawn over it since then need to go back, and the frame
// comes out the same, pixel for pixel, as after a whole copy.
//
// A frame that draws exactly the pictures the last one drew, in the same
// order, over the same background, needs nothing at all: the background is
// laid only when the frame first draws something the last one did not (or
// when someone is about to look at the back buffer), and then the pictures
// that matched so far are drawn again.
//
// Every write to the back buffer goes through the drawing operations of
// graphics/display.h, which record what they cover here. Anything the record
// cannot vouch for (a lock of the back buffer, new pictures, colour keys or
// clip list, a new display, too many parts) makes the next background a
// whole copy.
#pragma once
#include <cstdint>

#include "platform/display.h"

constexpr int32_t kRedrawRects = 2048;
constexpr int32_t kRedrawPixels = 4096;
constexpr int32_t kRedrawPictures = 1024;

// One keyed blit, as drawn.
struct DrawnPicture {
    plat::Surface* picture;
    int32_t left, top, right, bottom;
    int32_t fromLeft, fromTop, fromRight, fromBottom;
};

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
    // The pictures drawn since the background was laid, when they are all
    // that was drawn (no single pixels, no overflow).
    int32_t picturesKnown;
    int32_t pictureCount;
    DrawnPicture pictures[kRedrawPictures];
    // The background is due but not laid: the back buffer shows last frame,
    // whose first `lastCount` pictures this frame is drawing again; `matched`
    // of them so far.
    int32_t pending;
    int32_t lastCount;
    int32_t matched;
    uint32_t restores, wholeCopies, repeats;  // how backgrounds went so far
    uint32_t blockRestores;                   // restores by blocks of 32 pixels, of the restores
};

extern RedrawRecord redrawRecord;
// 1: every background is a whole copy laid at once, for comparing the two ways.
extern int32_t redrawWhole;

// The background `picture`, or when null the fill `color`.
void LayBackground(plat::Surface* picture, uint32_t color);
// A keyed blit from `picture` onto the back buffer, clipped to its clip list.
void DrawKeyedPicture(const DrawnPicture& drawn);
// Before anything looks at the back buffer: what the frame drew is there.
void SettleBackBuffer();
// Before writes the pictures do not record: the same, and this frame cannot
// be repeated by drawing its pictures again.
void SettleBeforeWrites();

// A blit's destination, cut to the screen here.
void NoteDrawnRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
// NotePlottedPixel is with LockBackBufferToPlot in graphics/display.h.
// The back buffer may hold anything: the next background is a whole copy.
void ForgetBackBuffer();

// A copy of the back buffer's `count` pixels as the frame drew them.
bool ReadBackBuffer(uint16_t* out, int32_t count);
