// Keyed and plain blits, clipped and scaled, and the colour fill.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The target attribute lets single functions use AVX2 while the rest of the file is built for the
// baseline processor, so this macro only says the wide code exists; `path` decides at run time
// whether it is called.
#define LOPSTRIKE_AVX2 1
#endif

#include "platform/blit.h"
#include "platform/display_objects.h"

namespace plat {

namespace {

// Right and bottom edges are exclusive, so rectangles that merely touch do not meet: 0..10 and
// 10..20 give left 10, right 10 and false. `out` is written even then, and must not be used.
bool Intersect(const Rect& a, const Rect& b, Rect* out) {
    out->left = std::max(a.left, b.left);
    out->top = std::max(a.top, b.top);
    out->right = std::min(a.right, b.right);
    out->bottom = std::min(a.bottom, b.bottom);
    return out->left < out->right && out->top < out->bottom;
}

// One row of a keyed copy: a source pixel equal to the key leaves the
// destination pixel as it was. Eight pixels at a time where the machine has
// SSE2, without branches: sprite rows mix key and picture unpredictably.
// A row's last eight are blended once more, overlapping, from the pixels as
// they were before the row (read first, so that no read waits on a store).
#if defined(__SSE2__)
inline __m128i Blend(__m128i src, __m128i old, __m128i key) {
    // The comparison gives all ones in each lane that equals the key, so the mask takes `old`
    // there and `src` elsewhere.
    const __m128i isKey = _mm_cmpeq_epi16(src, key);
    return _mm_or_si128(_mm_and_si128(isKey, old), _mm_andnot_si128(isKey, src));
}
inline __m128i Load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
#endif

#if defined(LOPSTRIKE_AVX2)
// Sixteen at a time where the processor has AVX2 (asked once, at start), a
// whole rectangle per call so that short sprite rows cost no call each.
__attribute__((target("avx2"))) void CopyKeyedRectWide(uint16_t* to, int32_t toStride,
                                                       const uint16_t* from, int32_t fromStride,
                                                       const uint8_t* runs, int32_t count,
                                                       int32_t rows, uint16_t key) {
    // Strides count pixels, and `runs` advances with `from` so that both describe the same source
    // pixel. The caller guarantees a count of at least 16; with less, the tail loads below would
    // start before the row.
    const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
    if (count == 32) {
        // Most pictures are 32 wide: two blends a row and nothing else.
        for (int32_t r = 0; r < rows; ++r, to += toStride, from += fromStride, runs += fromStride) {
            if (runs[0] >= 32) continue;  // a clear row
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 16));
            const __m256i oldA = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
            const __m256i oldB = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to + 16));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_blendv_epi8(a, oldA, _mm256_cmpeq_epi16(a, k)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 16),
                                _mm256_blendv_epi8(b, oldB, _mm256_cmpeq_epi16(b, k)));
        }
        return;
    }
    // A width that is no multiple of 16 gets a tail blend over its last sixteen columns: for a
    // count of 40, columns 24 to 39.
    const bool ragged = count % 16 != 0;
    for (int32_t r = 0; r < rows; ++r, to += toStride, from += fromStride, runs += fromStride) {
        if (runs[0] >= count) continue;  // a clear row
        __m256i tail = k;
        if (ragged) {
            const __m256i tailSrc = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + count - 16));
            const __m256i tailOld = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to + count - 16));
            tail = _mm256_blendv_epi8(tailSrc, tailOld, _mm256_cmpeq_epi16(tailSrc, k));
        }
        for (int32_t i = 0; i + 16 <= count;) {
            if (runs[i] >= 16) {  // clear for sixteen or more: nothing to do there
                i += runs[i];
                continue;
            }
            const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
            const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i),
                                _mm256_blendv_epi8(src, old, _mm256_cmpeq_epi16(src, k)));
            i += 16;
        }
        if (ragged) _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + count - 16), tail);
    }
}
#endif

// Read by CopyKeyedRect and FillSurface on each call, so a change made by SetPixelPath takes
// effect from the next blit or fill.
PixelPath path = FastestPixelPath();

void CopyKeyedRect(uint16_t* to, int32_t toStride, const uint16_t* from, int32_t fromStride,
                   const uint8_t* runs, int32_t count, int32_t rows, uint16_t key) {
#if defined(LOPSTRIKE_AVX2)
    // Narrower pieces fall through even on the AVX2 path: a count of 12 uses the SSE2 loop below,
    // and a count of 5 goes pixel by pixel. `runs` is used by the wide copy alone.
    if (count >= 16 && path == PixelPath::kAvx2)
        return CopyKeyedRectWide(to, toStride, from, fromStride, runs, count, rows, key);
#endif
    for (int32_t r = 0; r < rows; ++r, to += toStride, from += fromStride) {
#if defined(__SSE2__)
        if (count >= 8 && path != PixelPath::kPlain) {
            const __m128i k = _mm_set1_epi16(static_cast<short>(key));
            // For a count of 12 the loop stores columns 0 to 7 and this tail covers 4 to 11.
            // Columns 4 to 7 are stored twice with the same values, because both blends start from
            // the old pixels.
            const __m128i tail = Blend(Load(from + count - 8), Load(to + count - 8), k);
            for (int32_t i = 0; i + 8 <= count; i += 8) Store(to + i, Blend(Load(from + i), Load(to + i), k));
            if (count % 8) Store(to + count - 8, tail);
            continue;
        }
#endif
        for (int32_t i = 0; i < count; ++i) to[i] = from[i] == key ? to[i] : from[i];
    }
}

// Copies the part `part` of the destination rectangle `d`, mapping it back
// onto the source rectangle `s` (scaled by nearest pixel where sizes differ).
const uint8_t* KeyRuns(Surface* s) {
    // Holds, for each source pixel, how many key pixels follow in its row counting itself. The
    // table is built for the whole surface on first use and reused while keyRunsValid stays set.
    if (!s->keyRunsValid) {
        s->keyRuns.resize(s->pixels.size());
        for (int32_t y = 0; y < s->height; ++y) {
            const uint16_t* row = s->pixels.data() + static_cast<size_t>(y) * s->width;
            uint8_t* runs = s->keyRuns.data() + static_cast<size_t>(y) * s->width;
            uint32_t run = 0;
            // Walking from the right lets each count build on its neighbour: key, key, picture,
            // key gives 2, 1, 0, 1. Counts stop at 255 to fit a byte, so a longer run is
            // understated, never overstated. Starting from 0 on each row keeps a run from crossing
            // into the next.
            for (int32_t x = s->width - 1; x >= 0; --x) {
                run = row[x] == s->key ? std::min<uint32_t>(run + 1, 255) : 0;
                runs[x] = static_cast<uint8_t>(run);
            }
        }
        s->keyRunsValid = true;
    }
    return s->keyRuns.data();
}

// Source positions are worked out from `d`, not from `part`, so a picture cut by several clip
// rectangles shows the same pixels as an uncut one. `part` must lie inside both `d` and the
// destination surface, and `s` inside the source; Blit sees to this before calling.
void CopyPart(Surface* dst, const Rect& d, Surface* src, const Rect& s, const Rect& part, bool keyed) {
    const int64_t dw = d.right - d.left, dh = d.bottom - d.top;
    const int64_t sw = s.right - s.left, sh = s.bottom - s.top;
    const uint16_t key = src->key;
    if (dw == sw && dh == sh) {
        const int32_t count = part.right - part.left, rows = part.bottom - part.top;
        uint16_t* to = dst->pixels.data() + static_cast<int64_t>(part.top) * dst->width + part.left;
        // Skips as much of the source as was cut from the destination: with d.left at -10 and
        // part.left at 0, copying starts ten columns into `s`.
        const uint16_t* from = src->pixels.data() +
                               static_cast<int64_t>(s.top + (part.top - d.top)) * src->width +
                               s.left + (part.left - d.left);
        if (keyed)
            return CopyKeyedRect(to, dst->width, from, src->width,
                                 KeyRuns(src) + (from - src->pixels.data()), count, rows, key);
        // When the piece spans the full width of both surfaces its rows lie end to end in memory,
        // so one copy moves them all. The 2 is bytes per pixel.
        if (count == dst->width && count == src->width)
            return static_cast<void>(std::memcpy(to, from, static_cast<size_t>(count) * rows * 2));
        for (int32_t r = 0; r < rows; ++r, to += dst->width, from += src->width)
            std::memcpy(to, from, static_cast<size_t>(count) * 2);
        return;
    }
    for (int32_t y = part.top; y < part.bottom; ++y) {
        // Division rounds down, and y - d.top is below dh, so the result stays inside `s`:
        // stretching 10 rows to 20, row 19 reads 19 * 10 / 20 = 9, the last one.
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

}  // namespace

PixelPath FastestPixelPath() {
#if defined(LOPSTRIKE_AVX2)
    // The initialiser of `path` calls this during static initialisation, so the processor data is
    // set up explicitly before it is queried.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return PixelPath::kAvx2;
#endif
#if defined(__SSE2__)
    return PixelPath::kSse2;
#else
    return PixelPath::kPlain;
#endif
}

// Relies on the enumerators being ordered from plain to widest, each path implying those before
// it.
bool HasPixelPath(PixelPath p) { return p <= FastestPixelPath(); }

bool SetPixelPath(PixelPath p) {
    // A refused path leaves the current one in force; accepting it could run instructions the
    // processor lacks.
    if (!HasPixelPath(p)) return false;
    path = p;
    return true;
}

PixelPath CurrentPixelPath() { return path; }

bool Blit(Surface* dst, const Rect* dstRect, Surface* src, const Rect* srcRect, uint32_t flags) {
    if (!dst || !src || dst->locked || src->locked) return false;
    const Rect d = dstRect ? *dstRect : Rect{0, 0, dst->width, dst->height};
    const Rect s = srcRect ? *srcRect : Rect{0, 0, src->width, src->height};
    // Rejecting empty and reversed rectangles also keeps the divisors in CopyPart's scaling above
    // zero.
    if (d.left >= d.right || d.top >= d.bottom || s.left >= s.right || s.top >= s.bottom) return false;
    // Only the destination is ever clipped; a source rectangle reaching outside its surface fails
    // the whole blit.
    if (s.left < 0 || s.top < 0 || s.right > src->width || s.bottom > src->height) return false;
    // Asking for a keyed blit from a surface that has no key gives a plain copy.
    const bool keyed = (flags & kBlitKeySource) && src->hasKey;
    const Rect whole{0, 0, dst->width, dst->height};
    if (!dst->clipper) {
        // Without a clip list the whole destination must lie on the surface.
        if (d.left < 0 || d.top < 0 || d.right > dst->width || d.bottom > dst->height) return false;
        CopyPart(dst, d, src, s, d, keyed);
        return true;
    }
    // Each clip rectangle is first cut to the surface, so one that reaches past the edge cannot
    // cause writes outside the pixels. A destination that misses them all, or an empty list, draws
    // nothing and still returns true.
    for (const Rect& clip : dst->clipper->rects) {
        Rect area, part;
        if (!Intersect(clip, whole, &area)) continue;
        if (Intersect(d, area, &part)) CopyPart(dst, d, src, s, part, keyed);
    }
    return true;
}

#if defined(LOPSTRIKE_AVX2)
// Stores 64 pixels a round and finishes singly: 100 pixels take one round and 36 single stores.
__attribute__((target("avx2"))) void FillWide(uint16_t* p, size_t n, uint16_t value) {
    const __m256i v = _mm256_set1_epi16(static_cast<short>(value));
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i + 16), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i + 32), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i + 48), v);
    }
    for (; i < n; ++i) p[i] = value;
}
#endif

// Fills the whole surface without consulting its clip list, and uses only the low 16 bits of
// `color`.
bool FillSurface(Surface* dst, uint32_t color) {
    if (!dst || dst->locked) return false;
    const uint16_t value = static_cast<uint16_t>(color & 0xFFFF);
    uint16_t* p = dst->pixels.data();
    const size_t n = dst->pixels.size();
#if defined(LOPSTRIKE_AVX2)
    if (path == PixelPath::kAvx2) {
        FillWide(p, n, value);
        return true;
    }
#endif
    // Shared by both loops, so the plain one finishes what the SSE2 one leaves, or does everything
    // on the plain path. For 20 pixels, two stores cover 16 and the last 4 are written singly.
    size_t i = 0;
#if defined(__SSE2__)
    if (path != PixelPath::kPlain) {
    const __m128i v = _mm_set1_epi16(static_cast<short>(value));
    for (; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
    }
#endif
    for (; i < n; ++i) p[i] = value;
    return true;
}

}  // namespace plat
