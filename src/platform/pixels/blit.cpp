// Keyed and plain blits, clipped and scaled, the unclipped ones, the colour
// fill and the copies and fills of parts; their inner loops are in
// blit_rows.cpp.
#include <algorithm>
#include <cstring>

#include "platform/pixels/blit_parts.h"
#include "platform/pixels/blit_rows.h"
#include "platform/pixels/display_objects.h"

namespace plat {

namespace {

// Right and bottom edges are exclusive, so rectangles that only touch give false. `out` is written
// even then and holds no usable area.
bool Intersect(const Rect& a, const Rect& b, Rect* out) {
    out->left = std::max(a.left, b.left);
    out->top = std::max(a.top, b.top);
    out->right = std::min(a.right, b.right);
    out->bottom = std::min(a.bottom, b.bottom);
    return out->left < out->right && out->top < out->bottom;
}

// For each pixel of a keyed surface, how many key pixels start there.
const uint8_t* KeyRuns(Surface* s) {
    // The table is built on the first keyed copy that needs it and reused while keyRunsValid stays
    // set.
    if (!s->keyRunsValid) {
        s->keyRuns.resize(s->pixels.size());
        for (int32_t y = 0; y < s->height; ++y) {
            const uint16_t* row = s->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(s->width);
            uint8_t* runs = s->keyRuns.data() + static_cast<size_t>(y) * static_cast<size_t>(s->width);
            uint32_t run = 0;
            // Going right to left lets each count grow from its neighbour's: key, key, colour, key
            // gives 2, 1, 0, 1. The count restarts on every row, so a run never reaches into the
            // next one.
            for (int32_t x = s->width - 1; x >= 0; --x) {
                // Capped to fit a byte. In a run of 300 key pixels the first says 255, and the
                // pixel 255 further on says 45, so skipping by the counts still ends at the run's
                // end.
                run = row[x] == s->key ? std::min<uint32_t>(run + 1, 255) : 0;
                runs[x] = static_cast<uint8_t>(run);
            }
        }
        s->keyRunsValid = true;
    }
    return s->keyRuns.data();
}

// Copies the part `part` of the destination rectangle `d`, mapping it back
// onto the source rectangle `s` (scaled by nearest pixel where sizes differ).
void CopyPart(Surface* dst, const Rect& d, Surface* src, const Rect& s, const Rect& part, bool keyed) {
    // Nothing is checked here: callers pass a `part` that lies inside `d` and on the destination,
    // and an `s` that is on the source and not empty. The sizes are 64-bit so that the products in
    // the scaled loop cannot overflow.
    const int64_t dw = d.right - d.left, dh = d.bottom - d.top;
    const int64_t sw = s.right - s.left, sh = s.bottom - s.top;
    const uint16_t key = src->key;
    if (dw == sw && dh == sh) {
        const int32_t count = part.right - part.left, rows = part.bottom - part.top;
        uint16_t* to = dst->pixels.data() + static_cast<int64_t>(part.top) * dst->width + part.left;
        // The source start moves by as much as clipping cut from the destination: with d.left -5,
        // part.left 0 and s.left 10, copying starts at source column 15.
        const uint16_t* from = src->pixels.data() +
                               static_cast<int64_t>(s.top + (part.top - d.top)) * src->width +
                               s.left + (part.left - d.left);
        // The run table is laid out like the pixels, so the same offset finds the count for the
        // first source pixel.
        if (keyed)
            return CopyKeyedRows(CurrentPixelPath(), to, dst->width, from, src->width,
                                 KeyRuns(src) + (from - src->pixels.data()), count, rows, key);
        // When the rows span the full width of both surfaces they lie end to end in memory, and
        // one copy moves them all.
        if (count == dst->width && count == src->width)
            return static_cast<void>(std::memcpy(to, from, static_cast<size_t>(count) * static_cast<size_t>(rows) * 2));
        for (int32_t r = 0; r < rows; ++r, to += dst->width, from += src->width)
            std::memcpy(to, from, static_cast<size_t>(count) * 2);
        return;
    }
    for (int32_t y = part.top; y < part.bottom; ++y) {
        // Measured from `d`, not from `part`, so pieces cut by different clip rectangles line up.
        // Division rounds down: 2 source rows over 4 destination rows are taken as 0, 0, 1, 1, and
        // the last row never passes the source's end.
        const int64_t sy = s.top + (y - d.top) * sh / dh;
        const uint16_t* srcRow = src->pixels.data() + sy * src->width;
        uint16_t* dstRow = dst->pixels.data() + static_cast<int64_t>(y) * dst->width;
        for (int32_t x = part.left; x < part.right; ++x) {
            const int64_t sx = s.left + (x - d.left) * sw / dw;
            const uint16_t p = srcRow[sx];
            if (!keyed || p != key) dstRow[x] = p;
        }
    }
}

// A row of a part put back: most are a sprite's 32 pixels or fewer, for which
// the library's memcpy call costs more than the copy. Steps that overlap at
// the row's end copy some pixels twice, the same each time.
inline void CopyRow(uint16_t* to, const uint16_t* from, size_t count) {
    auto* d = reinterpret_cast<unsigned char*>(to);
    const auto* s = reinterpret_cast<const unsigned char*>(from);
    const size_t n = count * 2;
    if (n >= 32) {
        size_t i = 0;
        for (; i + 32 <= n; i += 32) std::memcpy(d + i, s + i, 32);
        // The rest is copied as the row's last 32 bytes: for 18 pixels, 36 bytes, the loop moves
        // bytes 0 to 31 and this moves 4 to 35. It needs at least 32 bytes in the row, or it would
        // start before it.
        if (i < n) std::memcpy(d + n - 32, s + n - 32, 32);
    } else if (n >= 16) {
        // Two copies, one from each end, cover every length from 16 to 31 bytes: for 20 bytes they
        // take 0 to 15 and 4 to 19. The shorter cases below work the same way.
        std::memcpy(d, s, 16);
        std::memcpy(d + n - 16, s + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    } else if (n == 2) {
        std::memcpy(d, s, 2);
    }
}

bool Usable(const Surface* s) { return s && !s->locked; }

bool OnSurface(const Rect& r, const Surface* s) {
    // An empty rectangle counts as not on the surface, so one in a list makes the whole call fail.
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= s->width &&
           r.bottom <= s->height;
}

bool AllOnSurface(const Rect* rects, int32_t count, const Surface* s) {
    // A null list is accepted only with a count of zero. The whole list is checked before any
    // pixel is written, so a refused call leaves the destination as it was.
    if (count < 0 || (count > 0 && !rects)) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!OnSurface(rects[i], s)) return false;
    return true;
}

bool AllIndicesOn(const uint32_t* indices, int32_t count, const Surface* s) {
    if (count < 0 || (count > 0 && !indices)) return false;
    for (int32_t i = 0; i < count; ++i)
        if (indices[i] >= s->pixels.size()) return false;
    return true;
}

// Whether every set block of the first `rows` rows lies at least partly on `s`.
bool BlocksOnSurface(const uint32_t* rowBlocks, int32_t rows, const Surface* s) {
    if (rows < 0 || rows > s->height || (rows > 0 && !rowBlocks)) return false;
    // Rounded up, so a last block that is only partly on the surface still counts.
    const int32_t blocks = (s->width + kBlockPixels - 1) / kBlockPixels;
    // `past` has the bits of blocks beyond the right edge: with 20 blocks, bits 20 to 31. Shifting
    // a 32-bit value by 32 is undefined, so widths of 32 blocks or more are handled apart, and
    // there no bit is past the edge.
    const uint32_t past = blocks >= 32 ? 0u : ~((1u << blocks) - 1u);
    for (int32_t y = 0; y < rows; ++y)
        if (rowBlocks[y] & past) return false;
    return true;
}

// Calls run(at, count) for each stretch of set blocks, cut to the row's width.
template <class Run>
void ForEachBlockRun(const uint32_t* rowBlocks, int32_t rows, int32_t width, Run run) {
    for (int32_t y = 0; y < rows; ++y) {
        uint32_t m = rowBlocks[y];
        const int64_t rowAt = static_cast<int64_t>(y) * width;
        while (m) {
            // With m = 01101100 in binary, `first` is 2, the shifted value is 11011 and the length
            // 2; clearing those two bits leaves 01100000 for the next turn. The loop condition
            // keeps zero, for which __builtin_ctz is undefined, away from here.
            const int32_t first = __builtin_ctz(m);
            const uint32_t from = m >> first;
            // Set blocks from `first` on: as many as the ones below the first clear bit.
            const int32_t length = ~from ? __builtin_ctz(~from) : 32 - first;
            const int32_t left = first * kBlockPixels;
            // The last block may stick out past the row; without this cut the run would go on into
            // the next row.
            const int32_t right = std::min(width, (first + length) * kBlockPixels);
            run(rowAt + left, static_cast<size_t>(right - left));
            // A stretch that reaches bit 31 is the row's last, and ending here also avoids a shift
            // by 32 when all bits are set.
            m = first + length >= 32 ? 0u : m & ~(((1u << length) - 1u) << first);
        }
    }
}

}  // namespace

bool BlitInside(Surface* dst, int32_t x, int32_t y, Surface* src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                uint32_t flags) {
    // The limits are written as width minus w, not sx plus w, so a large sx cannot overflow the
    // sum. A false return means nothing was drawn.
    if (!Usable(dst) || !Usable(src) || w <= 0 || h <= 0 || sx < 0 || sy < 0 || sx > src->width - w ||
        sy > src->height - h)
        return false;
    const Rect s{sx, sy, sx + w, sy + h};
    if (x < 0 || y < 0 || x > dst->width - w || y > dst->height - h) return false;
    if (dst->clipper) {
        // One clip rectangle holding the destination cuts nothing; any other
        // list is left to Blit.
        if (dst->clipper->rects.size() != 1) return false;
        const Rect& c = dst->clipper->rects[0];
        if (x < c.left || y < c.top || x + w > c.right || y + h > c.bottom) return false;
    }
    const Rect d{x, y, x + w, y + h};
    CopyPart(dst, d, src, s, d, (flags & kBlitKeySource) && src->hasKey);
    return true;
}

bool BlitsReachWhole(const Surface* dst) {
    // One clip rectangle has to cover the surface by itself; several that cover it only together
    // give false, as does an empty list.
    if (!dst) return false;
    if (!dst->clipper) return true;
    for (const Rect& c : dst->clipper->rects)
        if (c.left <= 0 && c.top <= 0 && c.right >= dst->width && c.bottom >= dst->height) return true;
    return false;
}

bool CopyRectsInPlace(Surface* dst, const Surface* src, const Rect* rects, int32_t count) {
    // Equal sizes are required because one offset, `at`, is used for both surfaces.
    if (!Usable(dst) || !Usable(src) || dst == src || dst->width != src->width || dst->height != src->height ||
        !AllOnSurface(rects, count, dst))
        return false;
    const int64_t stride = dst->width;
    for (int32_t i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        const size_t width = static_cast<size_t>(r.right - r.left);
        for (int64_t y = r.top, at = y * stride + r.left; y < r.bottom; ++y, at += stride)
            CopyRow(dst->pixels.data() + at, src->pixels.data() + at, width);
    }
    return true;
}

bool FillRects(Surface* dst, const Rect* rects, int32_t count, uint32_t color) {
    if (!Usable(dst) || !AllOnSurface(rects, count, dst)) return false;
    const PixelPath path = CurrentPixelPath();
    // Only the low 16 bits of the colour are used, one pixel's worth.
    const uint16_t value = static_cast<uint16_t>(color & 0xFFFF);
    const int64_t stride = dst->width;
    for (int32_t i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        const size_t n = static_cast<size_t>(r.right - r.left);
        for (int64_t y = r.top, at = y * stride + r.left; y < r.bottom; ++y, at += stride)
            FillPixels(path, dst->pixels.data() + at, n, value);
    }
    return true;
}

bool CopyBlocksInPlace(Surface* dst, const Surface* src, const uint32_t* rowBlocks, int32_t rows) {
    // The block check comes first because the run loop only cuts at the right edge: a set bit
    // beyond it would give a negative count.
    if (!Usable(dst) || !Usable(src) || dst == src || dst->width != src->width || dst->height != src->height ||
        !BlocksOnSurface(rowBlocks, rows, dst))
        return false;
    uint16_t* to = dst->pixels.data();
    const uint16_t* from = src->pixels.data();
    // Long stretches go to the library's copy, which moves them faster than
    // CopyRow's steps.
    ForEachBlockRun(rowBlocks, rows, dst->width, [&](int64_t at, size_t count) {
        if (count >= 4 * kBlockPixels) std::memcpy(to + at, from + at, count * 2);
        else CopyRow(to + at, from + at, count);
    });
    return true;
}

bool FillBlocks(Surface* dst, const uint32_t* rowBlocks, int32_t rows, uint32_t color) {
    if (!Usable(dst) || !BlocksOnSurface(rowBlocks, rows, dst)) return false;
    const PixelPath path = CurrentPixelPath();
    const uint16_t value = static_cast<uint16_t>(color & 0xFFFF);
    uint16_t* to = dst->pixels.data();
    ForEachBlockRun(rowBlocks, rows, dst->width, [&](int64_t at, size_t count) { FillPixels(path, to + at, count, value); });
    return true;
}

bool CopyPixelsInPlace(Surface* dst, const Surface* src, const uint32_t* indices, int32_t count) {
    if (!Usable(dst) || !Usable(src) || dst->width != src->width || dst->height != src->height ||
        !AllIndicesOn(indices, count, dst))
        return false;
    // An index listed twice does no harm, as the same pixel is copied again.
    for (int32_t i = 0; i < count; ++i) dst->pixels[indices[i]] = src->pixels[indices[i]];
    return true;
}

bool FillPixelsAt(Surface* dst, const uint32_t* indices, int32_t count, uint32_t color) {
    if (!Usable(dst) || !AllIndicesOn(indices, count, dst)) return false;
    const uint16_t value = static_cast<uint16_t>(color & 0xFFFF);
    for (int32_t i = 0; i < count; ++i) dst->pixels[indices[i]] = value;
    return true;
}

bool Blit(Surface* dst, const Rect* dstRect, Surface* src, const Rect* srcRect, uint32_t flags) {
    if (!dst || !src || dst->locked || src->locked) return false;
    // A missing rectangle stands for the whole surface.
    const Rect d = dstRect ? *dstRect : Rect{0, 0, dst->width, dst->height};
    const Rect s = srcRect ? *srcRect : Rect{0, 0, src->width, src->height};
    if (d.left >= d.right || d.top >= d.bottom || s.left >= s.right || s.top >= s.bottom) return false;
    // The source must lie wholly on its surface even where clipping would hide the part outside;
    // only the destination is ever cut.
    if (s.left < 0 || s.top < 0 || s.right > src->width || s.bottom > src->height) return false;
    const bool keyed = (flags & kBlitKeySource) && src->hasKey;
    const Rect whole{0, 0, dst->width, dst->height};
    if (!dst->clipper) {
        // Without a clip list the whole destination must lie on the surface.
        if (d.left < 0 || d.top < 0 || d.right > dst->width || d.bottom > dst->height) return false;
        CopyPart(dst, d, src, s, d, keyed);
        return true;
    }
    for (const Rect& clip : dst->clipper->rects) {
        Rect area, part;
        // Clip rectangles may reach beyond the surface, so each is cut to it before use; otherwise
        // the copy could write outside the pixels.
        if (!Intersect(clip, whole, &area)) continue;
        if (Intersect(d, area, &part)) CopyPart(dst, d, src, s, part, keyed);
    }
    // True even when clipping left nothing to draw.
    return true;
}

bool FillSurface(Surface* dst, uint32_t color) {
    if (!dst || dst->locked) return false;
    // The clip list is not consulted: the fill covers every pixel, in one run because the rows lie
    // end to end.
    FillPixels(CurrentPixelPath(), dst->pixels.data(), dst->pixels.size(), static_cast<uint16_t>(color & 0xFFFF));
    return true;
}

}  // namespace plat
