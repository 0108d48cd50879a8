#include "graphics/redraw.h"

#include <algorithm>
#include <cstring>

#include "graphics/display.h"
#include "platform/blit_parts.h"

RedrawRecord redrawRecord;
int32_t redrawWhole = 0;

bool RestoreBackground(plat::Surface* picture, uint32_t color) {
    RedrawRecord& r = redrawRecord;
    if (redrawWhole || !r.known || !backBuffer || r.buffer != backBuffer || r.picture != picture ||
        (!picture && r.color != color))
        return false;
    // Past half the screen, rows cut into pieces cost more than one whole copy.
    if (r.area * 2 > static_cast<int64_t>(r.width) * r.height) return false;
    const bool restored =
        picture ? plat::CopyRectsInPlace(backBuffer, picture, r.rects, r.rectCount) &&
                      plat::CopyPixelsInPlace(backBuffer, picture, r.pixels, r.pixelCount)
                : plat::FillRects(backBuffer, r.rects, r.rectCount, color) &&
                      plat::FillPixelsAt(backBuffer, r.pixels, r.pixelCount, color);
    if (!restored) return false;
    r.rectCount = r.pixelCount = 0;
    r.area = 0;
    ++r.restores;
    return true;
}

void BackgroundLaid(bool laid, plat::Surface* picture, uint32_t color) {
    RedrawRecord& r = redrawRecord;
    r.known = laid && backBuffer ? 1 : 0;
    r.buffer = backBuffer;
    r.picture = picture;
    r.color = color;
    r.width = plat::SurfaceWidth(backBuffer);
    r.height = plat::SurfaceHeight(backBuffer);
    r.rectCount = r.pixelCount = 0;
    r.area = 0;
    ++r.wholeCopies;
}

void NoteDrawnRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    RedrawRecord& r = redrawRecord;
    if (!r.known) return;
    const plat::Rect c{std::max(left, 0), std::max(top, 0), std::min(right, r.width), std::min(bottom, r.height)};
    if (c.left >= c.right || c.top >= c.bottom) return;
    const int64_t rows = c.bottom - c.top;
    // A line of text is one part: each glyph meets the one before it.
    if (r.rectCount > 0) {
        plat::Rect& last = r.rects[r.rectCount - 1];
        if (last.top == c.top && last.bottom == c.bottom && c.left <= last.right && c.right >= last.left) {
            r.area -= rows * (last.right - last.left);
            last.left = std::min(last.left, c.left);
            last.right = std::max(last.right, c.right);
            r.area += rows * (last.right - last.left);
            return;
        }
    }
    if (r.rectCount == kRedrawRects) {
        r.known = 0;
        return;
    }
    r.rects[r.rectCount++] = c;
    r.area += rows * (c.right - c.left);
}

void NotePlottedPixel(int32_t x, int32_t y) {
    RedrawRecord& r = redrawRecord;
    if (!r.known || x < 0 || y < 0 || x >= r.width || y >= r.height) return;
    if (r.pixelCount == kRedrawPixels) {
        r.known = 0;
        return;
    }
    r.pixels[r.pixelCount++] = static_cast<uint32_t>(y) * static_cast<uint32_t>(r.width) + static_cast<uint32_t>(x);
    ++r.area;
}

void ForgetBackBuffer() { redrawRecord.known = 0; }

bool ReadBackBuffer(uint16_t* out, int32_t count) {
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    if (!backBuffer || count < 0 || !plat::LockSurface(backBuffer, &pixels, &pitch, nullptr)) return false;
    const int64_t size = static_cast<int64_t>(plat::SurfaceWidth(backBuffer)) * plat::SurfaceHeight(backBuffer);
    const bool fits = count <= size;
    if (fits) std::memcpy(out, pixels, static_cast<size_t>(count) * 2);
    plat::UnlockSurface(backBuffer);
    return fits;
}
