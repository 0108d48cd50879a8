// Presenting the back buffer on the page's canvas: only the tiles that
// changed since the last present, widened here to the canvas's own RGBA
// words (on WebAssembly's vectors) in a picture the canvas reads in place,
// and the canvas told which rectangles to take. The page's style scales it.
#include "platform/present.h"

#include <cstring>
#include <vector>

#include "platform/pixels/blit.h"
#include "platform/clock.h"
#include "platform/pixels/display_objects.h"
#include "platform/pixels/present_rows.h"
#include "platform/pixels/present_tiles.h"
#include "platform/web/machine.h"
#include "platform/web/page_state.h"

namespace plat {

namespace {

uint64_t presentedFrames = 0;
bool presentWhole = true;
bool colorsBuilt = false;
ScreenColors colors;
ChangedTiles tiles;
std::vector<uint32_t> canvasPixels;
int32_t rects[4 * kMaxTileRows];

// The canvas's words widened as the desktop's screenshots are, c * 255 / max.
void BuildColors() {
    for (uint32_t p = 0; p < 65536; ++p) {
        const uint32_t r = ((p >> 11) & 31) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
        colors.table[p] = 0xFF000000u | b << 16 | g << 8 | r;
    }
    FindColorComputation(&colors, false, 0x000000FF, 0x0000FF00, 0x00FF0000);
    colorsBuilt = true;
}

void Widen(const Surface* back, const TileRun& run) {
    for (int32_t y = run.top; y < run.bottom; ++y) {
        const size_t at = size_t(y) * size_t(back->width) + size_t(run.left);
        WidenPixels(CurrentPixelPath(), colors, back->pixels.data() + at, run.right - run.left, 1,
                    canvasPixels.data() + at);
    }
}

// Each row of tiles goes as one rectangle from its first changed tile to its
// last: a call to the canvas costs more than the few pixels between them.
int32_t RowRectangles(const Surface* back) {
    int32_t count = 0, row = -1;
    ForEachRun(tiles, back->width, back->height, [&](const TileRun& run) {
        Widen(back, run);
        int32_t* r = rects + 4 * count;
        if (run.top != row) {
            row = run.top;
            r[0] = run.left;
            r[1] = run.top;
            r[3] = run.bottom - run.top;
            ++count;
        } else {
            r -= 4;
        }
        r[2] = run.right - r[0];
    });
    return count;
}

}  // namespace

bool WindowShowsPictures(const Window* window) { return window && window->shows; }
bool SetPresentedSize(Display*, int32_t, int32_t) { return true; }

bool StartPresenting(Display* display) {
    display->intoWindowPixels = true;
    return true;
}

void StopPresenting(Display*) {}

bool PreparePresenting(Surface* primary) {
    if (!colorsBuilt) BuildColors();
    const size_t pixels = size_t(primary->width) * size_t(primary->height);
    primary->presented.assign(pixels, 0);
    canvasPixels.assign(pixels, 0);
    presentWhole = true;
    return web_display_open(primary->width, primary->height) != 0;
}

void ReleasePresenting(Surface* primary) { primary->presented.clear(); }

void PresentBackBuffer(Surface* primary) {
    Surface* back = primary->backBuffer;
    if (!back || !primary->display->window || !WindowShowsPictures(primary->display->window)) return;
    // The canvas shows only 5-6-5 pictures, and a 5-5-5 back buffer is made
    // only for a window that shows nothing.
    if (back->rgb555 || back->pixels.size() != primary->presented.size()) return;
    uint16_t* presented = primary->presented.data();
    const uint64_t began = FineClock();
    const bool tiled = FitsInTiles(back->width, back->height);
    int32_t count = 1;
    if (presentWhole || !tiled) {
        if (!presentWhole && std::memcmp(presented, back->pixels.data(), back->pixels.size() * 2) == 0) return;
        std::memcpy(presented, back->pixels.data(), back->pixels.size() * 2);
        Widen(back, TileRun{0, 0, back->width, back->height});
        const int32_t all[] = {0, 0, back->width, back->height};
        std::memcpy(rects, all, sizeof all);
    } else if (NoteChangedTiles(&tiles, back->pixels.data(), presented, back->width, back->height)) {
        count = RowRectangles(back);
    } else {
        return;
    }
    web_display_show(canvasPixels.data(), rects, count, double(FineClock() - began) / 1e6);
    presentWhole = false;
    ++presentedFrames;
}

uint64_t PresentedFrameCount() { return presentedFrames; }
bool PresentsIntoWindowPixels(const Display* display) { return display && display->intoWindowPixels; }

}  // namespace plat
