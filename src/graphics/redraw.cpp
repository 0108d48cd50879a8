#include "graphics/redraw.h"

#include <algorithm>
#include <cstring>

#include "graphics/display.h"
#include "platform/pixels/blit_parts.h"

RedrawRecord redrawRecord;
int32_t redrawWhole = 0;

namespace {

// Whether the record speaks of this back buffer over this background.
bool SameBackground(const RedrawRecord& r, plat::Surface* picture, uint32_t color) {
    return !redrawWhole && r.known && backBuffer && r.buffer == backBuffer && r.picture == picture &&
           (picture || r.color == color);
}

// The parts as blocks of 32 pixels, each row's blocks one word: where parts
// overlap, as the many large ones of a busy frame do, each pixel is put back
// once, and a row of neighbouring parts in one stretch.
constexpr int32_t kMostBlockRows = 1024;
uint32_t rowBlocks[kMostBlockRows];

// The pixels of the blocks the parts touch; -1 when the screen is too large
// for one word a row.
int64_t MarkBlocks(const RedrawRecord& r) {
    if (r.height > kMostBlockRows || r.width > 32 * plat::kBlockPixels) return -1;
    std::memset(rowBlocks, 0, sizeof rowBlocks[0] * static_cast<size_t>(r.height));
    for (int32_t i = 0; i < r.rectCount; ++i) {
        const plat::Rect& c = r.rects[i];
        const int32_t first = c.left / plat::kBlockPixels, last = (c.right - 1) / plat::kBlockPixels;
        const uint32_t bits = (last >= 31 ? ~0u : (1u << (last + 1)) - 1u) & ~((1u << first) - 1u);
        for (int32_t y = c.top; y < c.bottom; ++y) rowBlocks[y] |= bits;
    }
    int64_t blocks = 0;
    for (int32_t y = 0; y < r.height; ++y) {
        uint32_t m = rowBlocks[y];
        // Counted without a loop over the bits: a busy frame has hundreds of rows.
        m = m - ((m >> 1) & 0x55555555u);
        m = (m & 0x33333333u) + ((m >> 2) & 0x33333333u);
        m = (m + (m >> 4)) & 0x0F0F0F0Fu;
        blocks += (m * 0x01010101u) >> 24;
    }
    return blocks * plat::kBlockPixels;
}

// Puts the background back under the parts drawn since it was laid; false
// when that cannot be trusted or it would cost more than one whole copy.
// Parts over at most half the screen are put back one by one; more, as a busy
// frame's, which overlap, by the blocks they touch, if those cover at most
// three quarters of the screen.
bool RestoreBackground(plat::Surface* picture, uint32_t color) {
    RedrawRecord& r = redrawRecord;
    if (!SameBackground(r, picture, color)) return false;
    const int64_t screen = static_cast<int64_t>(r.width) * r.height;
    bool restored = false;
    if (r.area * 2 <= screen) {
        restored = picture ? plat::CopyRectsInPlace(backBuffer, picture, r.rects, r.rectCount)
                           : plat::FillRects(backBuffer, r.rects, r.rectCount, color);
    } else {
        const int64_t marked = MarkBlocks(r);
        if (marked < 0 || marked * 4 > screen * 3) return false;
        restored = picture ? plat::CopyBlocksInPlace(backBuffer, picture, rowBlocks, r.height)
                           : plat::FillBlocks(backBuffer, rowBlocks, r.height, color);
        if (restored) ++r.blockRestores;
    }
    restored = restored && (picture ? plat::CopyPixelsInPlace(backBuffer, picture, r.pixels, r.pixelCount)
                                    : plat::FillPixelsAt(backBuffer, r.pixels, r.pixelCount, color));
    if (!restored) return false;
    r.rectCount = r.pixelCount = 0;
    r.area = 0;
    ++r.restores;
    return true;
}

void LayNow(plat::Surface* picture, uint32_t color) {
    RedrawRecord& r = redrawRecord;
    if (!RestoreBackground(picture, color)) {
        const bool laid = picture ? plat::Blit(backBuffer, nullptr, picture, nullptr, plat::kBlitPlain) &&
                                        plat::BlitsReachWhole(backBuffer)
                                  : plat::FillSurface(backBuffer, color);
        r.known = laid ? 1 : 0;
        r.buffer = backBuffer;
        r.picture = picture;
        r.color = color;
        r.width = plat::SurfaceWidth(backBuffer);
        r.height = plat::SurfaceHeight(backBuffer);
        r.rectCount = r.pixelCount = 0;
        r.area = 0;
        ++r.wholeCopies;
    }
    r.picturesKnown = r.known;
    r.pictureCount = 0;
}

// The blits record what they cover first: a blit that draws less than its
// rectangle leaves the background there, which a restore puts back unchanged.
void DrawNow(const DrawnPicture& d) {
    RedrawRecord& r = redrawRecord;
    if (r.picturesKnown) {
        if (r.pictureCount < kRedrawPictures) r.pictures[r.pictureCount++] = d;
        else r.picturesKnown = 0;
    }
    NoteDrawnRect(d.left, d.top, d.right, d.bottom);
    const int64_t w = int64_t{d.fromRight} - d.fromLeft, h = int64_t{d.fromBottom} - d.fromTop;
    if (int64_t{d.right} - d.left == w && int64_t{d.bottom} - d.top == h &&
        plat::BlitInside(backBuffer, d.left, d.top, d.picture, d.fromLeft, d.fromTop, static_cast<int32_t>(w),
                         static_cast<int32_t>(h), plat::kBlitKeySource))
        return;
    const plat::Rect to{d.left, d.top, d.right, d.bottom}, from{d.fromLeft, d.fromTop, d.fromRight, d.fromBottom};
    plat::Blit(backBuffer, &to, d.picture, &from, plat::kBlitKeySource);
}

bool Same(const DrawnPicture& a, const DrawnPicture& b) {
    return a.picture == b.picture && a.left == b.left && a.top == b.top && a.right == b.right &&
           a.bottom == b.bottom && a.fromLeft == b.fromLeft && a.fromTop == b.fromTop &&
           a.fromRight == b.fromRight && a.fromBottom == b.fromBottom;
}

// Lays the background that was due and draws again the pictures that matched.
void CatchUp() {
    RedrawRecord& r = redrawRecord;
    r.pending = 0;
    LayNow(r.picture, r.color);
    for (int32_t i = 0; i < r.matched; ++i) DrawNow(DrawnPicture(r.pictures[i]));
}

}  // namespace

void LayBackground(plat::Surface* picture, uint32_t color) {
    RedrawRecord& r = redrawRecord;
    if (r.pending) {
        if (r.matched < r.lastCount) CatchUp();
        else {
            r.pending = 0;  // the last frame's picture was this frame's too
            ++r.repeats;
        }
    }
    if (r.picturesKnown && SameBackground(r, picture, color)) {
        r.pending = 1;
        r.lastCount = r.pictureCount;
        r.matched = 0;
        return;
    }
    LayNow(picture, color);
}

void DrawKeyedPicture(const DrawnPicture& drawn) {
    RedrawRecord& r = redrawRecord;
    if (r.pending) {
        if (r.matched < r.lastCount && Same(r.pictures[r.matched], drawn)) {
            ++r.matched;
            return;
        }
        CatchUp();
    }
    DrawNow(drawn);
}

void SettleBackBuffer() {
    if (redrawRecord.pending && redrawRecord.matched < redrawRecord.lastCount) CatchUp();
}

void SettleBeforeWrites() {
    if (redrawRecord.pending) CatchUp();
    redrawRecord.picturesKnown = 0;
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
        r.picturesKnown = 0;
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

void ForgetBackBuffer() {
    RedrawRecord& r = redrawRecord;
    r.known = r.picturesKnown = r.pending = 0;
}

bool ReadBackBuffer(uint16_t* out, int32_t count) {
    SettleBackBuffer();
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    if (!backBuffer || count < 0 || !plat::LockSurface(backBuffer, &pixels, &pitch, nullptr)) return false;
    const int64_t size = static_cast<int64_t>(plat::SurfaceWidth(backBuffer)) * plat::SurfaceHeight(backBuffer);
    const bool fits = count <= size;
    if (fits) std::memcpy(out, pixels, static_cast<size_t>(count) * 2);
    plat::UnlockSurface(backBuffer);
    return fits;
}
