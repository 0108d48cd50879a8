// Widening a row a step of 1, 8 or 16 pixels at a time. The 8- and 16-pixel
// widths share one loop on the compiler's vector types, as the blits do: the
// 16-pixel one compiled for AVX2 and taken only where the processor has it,
// the 8-pixel one SSE2 on x86 and the processor's own 128-bit vectors
// elsewhere. Each colour is computed in 16-bit lanes, the two halves of the
// screen pixels built side by side and interleaved into 32 bits at the end.
#include "platform/pixels/present_rows.h"

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LOPSTRIKE_AVX2 1
#endif
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace plat {

namespace {

// How a colour of `bits` bits may be widened to 8: the screen's converter
// decides, so each is tried against its table. The first of each list is
// v * 255 / max rounded down; SDL 2.26 widens the green of 5-6-5 through a
// table of its own that the second 6-bit entry gives; then the top bits
// repeated below, and a plain shift.
struct Widening {
    uint16_t mul, add, shift;
};
constexpr Widening kFiveBits[] = {{29, 0, 7}, {1, 0, 2}, {0, 0, 0}};
constexpr Widening kSixBits[] = {{3, 3, 6}, {21, 16, 9}, {1, 0, 4}, {0, 0, 0}};

uint32_t Widen(const ColorChannel& c, uint32_t v) {
    return uint32_t(v << c.times) + ((v * c.mul + c.add) >> c.shift);
}

uint32_t Compute(const ScreenColors& s, uint32_t pixel) {
    uint32_t out = s.rest;
    for (const ColorChannel* c : {&s.red, &s.green, &s.blue})
        out |= Widen(*c, (pixel >> c->from) & c->mask) << c->place;
    return out;
}

// A whole byte of the screen pixel, and a widening that gives the table's
// byte for every value of the colour alone.
bool FindChannel(const ScreenColors& s, uint32_t screenMask, uint16_t from, uint16_t bits, ColorChannel* c) {
    uint16_t place = 0;
    while (place < 32 && !((screenMask >> place) & 1u)) ++place;
    if (place % 8 != 0 || screenMask != (0xFFu << place)) return false;
    c->from = from;
    c->mask = uint16_t((1u << bits) - 1u);
    c->times = uint16_t(8 - bits);
    c->place = place;
    const Widening* begin = bits == 5 ? kFiveBits : kSixBits;
    const Widening* end = bits == 5 ? std::end(kFiveBits) : std::end(kSixBits);
    for (const Widening* w = begin; w != end; ++w) {
        c->mul = w->mul;
        c->add = w->add;
        c->shift = w->shift;
        bool all = true;
        for (uint32_t v = 0; v <= c->mask && all; ++v)
            all = ((s.table[v << from] & screenMask) >> place) == Widen(*c, v);
        if (all) return true;
    }
    return false;
}

template <int32_t scale>
void WidenPlain(const uint32_t* table, const uint16_t* from, int32_t count, uint32_t* to) {
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t c = table[from[x]];
        for (int32_t k = 0; k < scale; ++k) to[scale * x + k] = c;
    }
}

void WidenPlain(const uint32_t* table, const uint16_t* from, int32_t count, int32_t scale, uint32_t* to) {
    if (scale == 1) return WidenPlain<1>(table, from, count, to);
    if (scale == 2) return WidenPlain<2>(table, from, count, to);
    WidenPlain<3>(table, from, count, to);
}

template <int32_t N>
struct Lanes {
    typedef uint16_t Words __attribute__((vector_size(2 * N)));
    typedef uint16_t Halves __attribute__((vector_size(4 * N)));
    typedef uint32_t Pixels __attribute__((vector_size(4 * N)));

    // Vectors go by pointer: one passed by value would change the calling
    // convention between the AVX2 code and the rest.
    [[gnu::always_inline]] static inline void Channel(Words* low, Words* high, const Words* p,
                                                      const ColorChannel& c) {
        const Words v = (*p >> c.from) & c.mask;
        const Words placed = ((v << c.times) + ((v * c.mul + c.add) >> c.shift)) << (c.place & 15);
        if (c.place < 16) *low |= placed;
        else *high |= placed;
    }

    // The low and high 16 bits of N screen pixels.
    [[gnu::always_inline]] static inline void Compute(const ScreenColors& s, const uint16_t* from, Words* low,
                                                      Words* high) {
        Words p;
        std::memcpy(&p, from, sizeof p);
        *low = *high = Words{};
        *low |= uint16_t(s.rest);
        *high |= uint16_t(s.rest >> 16);
        Channel(low, high, &p, s.red);
        Channel(low, high, &p, s.green);
        Channel(low, high, &p, s.blue);
    }
};

// The N screen pixels from their two halves, `scale` times each: the
// processor's own unpacks and shuffles on x86, where GCC makes poor code of
// the general shuffles; the general ones elsewhere.
#if defined(__SSE2__)
template <int32_t scale>
[[gnu::always_inline]] inline void Store8(uint32_t* to, const Lanes<8>::Words* low, const Lanes<8>::Words* high) {
    const __m128i l = reinterpret_cast<__m128i>(*low), h = reinterpret_cast<__m128i>(*high);
    const __m128i part[] = {_mm_unpacklo_epi16(l, h), _mm_unpackhi_epi16(l, h)};  // pixels 0-3, 4-7
    auto* out = reinterpret_cast<__m128i*>(to);
    for (const __m128i& p : part) {
        if constexpr (scale == 1) {
            _mm_storeu_si128(out++, p);
        } else if constexpr (scale == 2) {
            _mm_storeu_si128(out++, _mm_unpacklo_epi32(p, p));
            _mm_storeu_si128(out++, _mm_unpackhi_epi32(p, p));
        } else {
            _mm_storeu_si128(out++, _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 0, 0, 0)));
            _mm_storeu_si128(out++, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 2, 1, 1)));
            _mm_storeu_si128(out++, _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 3, 3, 2)));
        }
    }
}
#else
template <size_t... I>
[[gnu::always_inline]] inline void Interleave(Lanes<8>::Pixels* out, const Lanes<8>::Words* low,
                                              const Lanes<8>::Words* high, std::index_sequence<I...>) {
    const Lanes<8>::Halves h = __builtin_shufflevector(*low, *high, ((I % 2) ? 8 + int(I / 2) : int(I / 2))...);
    *out = reinterpret_cast<Lanes<8>::Pixels>(h);
}

// The j-th 8 screen pixels of the step, each pixel `scale` times.
template <int32_t scale, int32_t j, size_t... I>
[[gnu::always_inline]] inline void Spread(uint32_t* to, const Lanes<8>::Pixels* p, std::index_sequence<I...>) {
    const Lanes<8>::Pixels part = __builtin_shufflevector(*p, *p, int((j * 8 + int(I)) / scale)...);
    std::memcpy(to + j * 8, &part, sizeof part);
}

template <int32_t scale>
[[gnu::always_inline]] inline void Store8(uint32_t* to, const Lanes<8>::Words* low, const Lanes<8>::Words* high) {
    Lanes<8>::Pixels pixels;
    Interleave(&pixels, low, high, std::make_index_sequence<16>());
    const auto lanes = std::make_index_sequence<8>();
    Spread<scale, 0>(to, &pixels, lanes);
    if constexpr (scale > 1) Spread<scale, 1>(to, &pixels, lanes);
    if constexpr (scale > 2) Spread<scale, 2>(to, &pixels, lanes);
}
#endif

// The row's last pixels, where fewer than a step, are widened as one step
// ending at the row's end: a pixel widened twice gives the same.
template <int32_t scale>
void Row8(const ScreenColors& s, const uint16_t* from, int32_t count, uint32_t* to) {
    Lanes<8>::Words low, high;
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        Lanes<8>::Compute(s, from + x, &low, &high);
        Store8<scale>(to + scale * x, &low, &high);
    }
    if (x == count) return;
    Lanes<8>::Compute(s, from + count - 8, &low, &high);
    Store8<scale>(to + scale * (count - 8), &low, &high);
}

void Widen8(const ScreenColors& s, const uint16_t* from, int32_t count, int32_t scale, uint32_t* to) {
    if (scale == 1) return Row8<1>(s, from, count, to);
    if (scale == 2) return Row8<2>(s, from, count, to);
    Row8<3>(s, from, count, to);
}

#if defined(LOPSTRIKE_AVX2)
template <int32_t scale>
__attribute__((target("avx2"), always_inline)) inline void Store16(uint32_t* to, const Lanes<16>::Words* low,
                                                                   const Lanes<16>::Words* high) {
    const __m256i l = reinterpret_cast<__m256i>(*low), h = reinterpret_cast<__m256i>(*high);
    // The unpacks work within each 128-bit half: pixels 0-3 with 8-11, 4-7 with 12-15.
    const __m256i a = _mm256_unpacklo_epi16(l, h), b = _mm256_unpackhi_epi16(l, h);
    const __m256i part[] = {_mm256_permute2x128_si256(a, b, 0x20), _mm256_permute2x128_si256(a, b, 0x31)};
    auto* out = reinterpret_cast<__m256i*>(to);
    for (const __m256i& p : part) {
        if constexpr (scale == 1) {
            _mm256_storeu_si256(out++, p);
        } else if constexpr (scale == 2) {
            _mm256_storeu_si256(out++, _mm256_permutevar8x32_epi32(p, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3)));
            _mm256_storeu_si256(out++, _mm256_permutevar8x32_epi32(p, _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7)));
        } else {
            _mm256_storeu_si256(out++, _mm256_permutevar8x32_epi32(p, _mm256_setr_epi32(0, 0, 0, 1, 1, 1, 2, 2)));
            _mm256_storeu_si256(out++, _mm256_permutevar8x32_epi32(p, _mm256_setr_epi32(2, 3, 3, 3, 4, 4, 4, 5)));
            _mm256_storeu_si256(out++, _mm256_permutevar8x32_epi32(p, _mm256_setr_epi32(5, 5, 6, 6, 6, 7, 7, 7)));
        }
    }
}

template <int32_t scale>
__attribute__((target("avx2"))) void Row16(const ScreenColors& s, const uint16_t* from, int32_t count,
                                           uint32_t* to) {
    Lanes<16>::Words low, high;
    int32_t x = 0;
    for (; x + 16 <= count; x += 16) {
        Lanes<16>::Compute(s, from + x, &low, &high);
        Store16<scale>(to + scale * x, &low, &high);
    }
    if (x == count) return;
    Lanes<16>::Compute(s, from + count - 16, &low, &high);
    Store16<scale>(to + scale * (count - 16), &low, &high);
}

void Widen16(const ScreenColors& s, const uint16_t* from, int32_t count, int32_t scale, uint32_t* to) {
    if (scale == 1) return Row16<1>(s, from, count, to);
    if (scale == 2) return Row16<2>(s, from, count, to);
    Row16<3>(s, from, count, to);
}
#endif

}  // namespace

bool FindColorComputation(ScreenColors* s, bool rgb555, uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    s->computed = false;
    s->rest = s->table[0];  // black: nothing but the other bits
    if (s->rest & (redMask | greenMask | blueMask)) return false;
    const uint16_t greenBits = rgb555 ? 5 : 6;
    if (!FindChannel(*s, redMask, uint16_t(5 + greenBits), 5, &s->red) ||
        !FindChannel(*s, greenMask, 5, greenBits, &s->green) || !FindChannel(*s, blueMask, 0, 5, &s->blue))
        return false;
    // Each colour alone is right; the whole table must be too.
    for (uint32_t p = 0; p < 65536; ++p)
        if (Compute(*s, p) != s->table[p]) return false;
    s->computed = true;
    return true;
}

void WidenPixels(PixelPath path, const ScreenColors& s, const uint16_t* from, int32_t count, int32_t scale,
                 uint32_t* to) {
    if (scale < 1 || scale > 3 || count <= 0) return;
#if defined(LOPSTRIKE_AVX2)
    if (s.computed && path >= PixelPath::kAvx2 && count >= 16) return Widen16(s, from, count, scale, to);
#endif
    if (s.computed && path != PixelPath::kPlain && count >= 8) return Widen8(s, from, count, scale, to);
    WidenPlain(s.table, from, count, scale, to);
}

}  // namespace plat
