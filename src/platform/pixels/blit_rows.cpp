// The keyed copy and the fill a step of 1, 8, 16 or 32 pixels at a time. The
// 8- and 16-pixel widths share one loop, written with the compiler's vector
// types: the 16-pixel one is compiled for AVX2 and taken only where the
// processor has it, the 8-pixel one is SSE2 on x86 and the processor's own
// 128-bit vectors elsewhere (WebAssembly's in the browser). The 32-pixel
// keyed copy is AVX-512's own, written with its masked stores.
#include "platform/pixels/blit_rows.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LOPSTRIKE_AVX2 1
#include <immintrin.h>
#endif

namespace plat {

namespace {

template <int32_t N>
struct Step {
    typedef uint16_t Block __attribute__((vector_size(2 * N)));

    // Blocks go by pointer: a 32-byte vector passed by value would change the
    // calling convention between the AVX2 code and the rest.
    [[gnu::always_inline]] static inline void Load(Block* b, const uint16_t* p) { std::memcpy(b, p, sizeof *b); }
    [[gnu::always_inline]] static inline void Put(uint16_t* p, const Block* b) { std::memcpy(p, b, sizeof *b); }
    // The keyed copy of N pixels: the source where it is not the key, else
    // what the destination holds. Without branches: sprite rows mix key and
    // picture unpredictably.
    [[gnu::always_inline]] static inline void Keyed(Block* out, const uint16_t* to, const uint16_t* from,
                                                    uint16_t key) {
        Block src, old;
        Load(&src, from);
        Load(&old, to);
        const Block isKey = reinterpret_cast<Block>(src == key);
        *out = (old & isKey) | (src & ~isKey);
    }
};

// Rows of at most this many pixels (most pictures are 32 wide) are blended
// whole, without looking at their runs, clear rows too: blending a clear row
// leaves it as it was, and looking at a row's run reads one more cache line
// for every row, which costs more than the few clear rows save.
constexpr int32_t kShortRow = 32;

// Both vector widths share these loops. The row's last pixels, where they are
// fewer than a step, are blended as one step ending at the row's end,
// overlapping pixels blended before: blending a pixel twice gives what
// blending it once does. That last step is blended first, from the pixels as
// they were before the row, so that its read never waits on a store of the
// row still on its way.
template <int32_t N>
[[gnu::always_inline]] inline void KeyedShortRows(uint16_t* to, int32_t toStride, const uint16_t* from,
                                                  int32_t fromStride, int32_t count, int32_t rows, uint16_t key) {
    using S = Step<N>;
    typename S::Block step, tail;
    const int32_t last = count - N;
    for (int32_t r = 0; r < rows; ++r, to += toStride, from += fromStride) {
        S::Keyed(&tail, to + last, from + last, key);
        for (int32_t i = 0; i < last; i += N) {
            S::Keyed(&step, to + i, from + i, key);
            S::Put(to + i, &step);
        }
        S::Put(to + last, &tail);
    }
}

// Longer rows step over every stretch of the source that is clear for a whole
// step or more. A row of whole steps may then still have its last pixels to
// draw after such a stretch: their step is blended there and then, as no
// store of the row has touched it.
template <int32_t N>
[[gnu::always_inline]] inline void KeyedLongRows(uint16_t* to, int32_t toStride, const uint16_t* from,
                                                 int32_t fromStride, const uint8_t* runs, int32_t count,
                                                 int32_t rows, uint16_t key) {
    using S = Step<N>;
    typename S::Block step, tail;
    const int32_t last = count - N;
    const bool ragged = count % N != 0;
    for (int32_t r = 0; r < rows; ++r, to += toStride, from += fromStride, runs += fromStride) {
        if (runs[0] >= count) continue;  // a clear row
        if (ragged) S::Keyed(&tail, to + last, from + last, key);
        int32_t i = 0;
        while (i <= last) {
            if (runs[i] >= N) {
                i += runs[i];
                continue;
            }
            S::Keyed(&step, to + i, from + i, key);
            S::Put(to + i, &step);
            i += N;
        }
        if (i >= count) continue;
        if (!ragged) S::Keyed(&tail, to + last, from + last, key);
        S::Put(to + last, &tail);
    }
}

// Rows of at least N pixels.
template <int32_t N>
[[gnu::always_inline]] inline void KeyedRowsInSteps(uint16_t* to, int32_t toStride, const uint16_t* from,
                                                    int32_t fromStride, const uint8_t* runs, int32_t count,
                                                    int32_t rows, uint16_t key) {
    if (count <= kShortRow) return KeyedShortRows<N>(to, toStride, from, fromStride, count, rows, key);
    KeyedLongRows<N>(to, toStride, from, fromStride, runs, count, rows, key);
}

void KeyedRowsPlain(uint16_t* to, int32_t toStride, const uint16_t* from, int32_t fromStride,
                    const uint8_t* runs, int32_t count, int32_t rows) {
    for (int32_t r = 0; r < rows; ++r, to += toStride, from += fromStride, runs += fromStride)
        for (int32_t i = 0; i < count;) {
            if (runs[i]) {  // a key pixel, and the clear stretch it starts
                i += runs[i];
                continue;
            }
            to[i] = from[i];
            ++i;
        }
}

void KeyedRows8(uint16_t* to, int32_t toStride, const uint16_t* from, int32_t fromStride, const uint8_t* runs,
                int32_t count, int32_t rows, uint16_t key) {
    KeyedRowsInSteps<8>(to, toStride, from, fromStride, runs, count, rows, key);
}

template <int32_t N>
[[gnu::always_inline]] inline void FillInSteps(uint16_t* to, size_t n, uint16_t value) {
    using S = Step<N>;
    typename S::Block v = {};
    v += value;
    size_t i = 0;
    for (; i + 4 * N <= n; i += 4 * N) {
        S::Put(to + i, &v);
        S::Put(to + i + N, &v);
        S::Put(to + i + 2 * N, &v);
        S::Put(to + i + 3 * N, &v);
    }
    for (; i + N <= n; i += N) S::Put(to + i, &v);
    if (i == n) return;
    if (n >= N) return S::Put(to + n - N, &v);
    for (; i < n; ++i) to[i] = value;
}

void Fill8(uint16_t* to, size_t n, uint16_t value) { FillInSteps<8>(to, n, value); }

#if defined(LOPSTRIKE_AVX2)
__attribute__((target("avx2"))) void KeyedRows16(uint16_t* to, int32_t toStride, const uint16_t* from,
                                                 int32_t fromStride, const uint8_t* runs, int32_t count,
                                                 int32_t rows, uint16_t key) {
    KeyedRowsInSteps<16>(to, toStride, from, fromStride, runs, count, rows, key);
}

__attribute__((target("avx2"))) void Fill16(uint16_t* to, size_t n, uint16_t value) {
    FillInSteps<16>(to, n, value);
}

// With AVX-512 the store itself leaves the key pixels alone: the mask of the
// source's non-key pixels picks what is written, so the destination is never
// read, and a row's last pixels are read and written through a mask as well.
// Long rows step over every stretch of the source clear for a whole step.
// Any row width: no narrower path is needed.
__attribute__((target("avx512f,avx512bw"))) void KeyedRows32(uint16_t* to, int32_t toStride,
                                                             const uint16_t* from, int32_t fromStride,
                                                             const uint8_t* runs, int32_t count, int32_t rows,
                                                             uint16_t key) {
    const __m512i keys = _mm512_set1_epi16(static_cast<short>(key));
    const bool skips = count > kShortRow;
    for (int32_t r = 0; r < rows; ++r, to += toStride, from += fromStride, runs += fromStride) {
        int32_t i = 0;
        while (i + 32 <= count) {
            if (skips && runs[i] >= 32) {
                i += runs[i];
                continue;
            }
            const __m512i pixels = _mm512_loadu_si512(from + i);
            _mm512_mask_storeu_epi16(to + i, _mm512_cmpneq_epi16_mask(pixels, keys), pixels);
            i += 32;
        }
        if (i >= count) continue;
        const __mmask32 left = static_cast<__mmask32>((1u << (count - i)) - 1u);
        const __m512i pixels = _mm512_maskz_loadu_epi16(left, from + i);
        _mm512_mask_storeu_epi16(to + i, _mm512_mask_cmpneq_epi16_mask(left, pixels, keys), pixels);
    }
}
#endif

PixelPath current = FastestPixelPath();

}  // namespace

PixelPath FastestPixelPath() {
#if defined(LOPSTRIKE_AVX2)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw")) return PixelPath::kAvx512;
    if (__builtin_cpu_supports("avx2")) return PixelPath::kAvx2;
#endif
#if defined(__SSE2__) || defined(__ARM_NEON) || defined(__wasm_simd128__)
    return PixelPath::kSse2;
#else
    return PixelPath::kPlain;
#endif
}

bool HasPixelPath(PixelPath path) { return path <= FastestPixelPath(); }

bool SetPixelPath(PixelPath path) {
    if (!HasPixelPath(path)) return false;
    current = path;
    return true;
}

PixelPath CurrentPixelPath() { return current; }

// A row narrower than a step takes the next narrower path.
void CopyKeyedRows(PixelPath path, uint16_t* to, int32_t toStride, const uint16_t* from, int32_t fromStride,
                   const uint8_t* runs, int32_t count, int32_t rows, uint16_t key) {
#if defined(LOPSTRIKE_AVX2)
    if (path == PixelPath::kAvx512) return KeyedRows32(to, toStride, from, fromStride, runs, count, rows, key);
    if (path == PixelPath::kAvx2 && count >= 16)
        return KeyedRows16(to, toStride, from, fromStride, runs, count, rows, key);
#endif
    if (path != PixelPath::kPlain && count >= 8)
        return KeyedRows8(to, toStride, from, fromStride, runs, count, rows, key);
    KeyedRowsPlain(to, toStride, from, fromStride, runs, count, rows);
}

void FillPixels(PixelPath path, uint16_t* to, size_t n, uint16_t value) {
#if defined(LOPSTRIKE_AVX2)
    if (path >= PixelPath::kAvx2) return Fill16(to, n, value);
#endif
    if (path != PixelPath::kPlain) return Fill8(to, n, value);
    for (size_t i = 0; i < n; ++i) to[i] = value;
}

}  // namespace plat
