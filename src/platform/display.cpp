#include "platform/display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define LOPSTRIKE_AVX2 1
#endif

#include "platform/headless.h"
#include "platform/platform_state.h"

namespace plat {

struct Display {
    Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // null in headless runs
    bool rgb555 = false;
    int32_t width = 640, height = 480;  // the game's only mode
};

struct Clipper {
    std::vector<Rect> rects;
};

struct Surface {
    int32_t width = 0, height = 0;
    std::vector<uint16_t> pixels;
    bool rgb555 = false;
    bool hasKey = false;
    uint16_t key = 0;
    // For each pixel, how many key pixels start there (at most 255), so that
    // keyed blits step over the clear parts of a picture. Rebuilt after any
    // lock, since the pixels may have changed.
    std::vector<uint8_t> keyRuns;
    bool keyRunsValid = false;
    Clipper* clipper = nullptr;
    bool locked = false;
    // The primary surface presents its attached back buffer.
    Surface* backBuffer = nullptr;
    SDL_Texture* texture = nullptr;
    Display* display = nullptr;
};

namespace {

Surface* currentBackBuffer = nullptr;

PixelFormat FormatOf(bool rgb555) {
    if (rgb555) return PixelFormat{16, 0x7C00, 0x03E0, 0x001F};
    return PixelFormat{16, 0xF800, 0x07E0, 0x001F};
}

Surface* NewSurface(Display* display, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    Surface* s = new Surface;
    s->width = width;
    s->height = height;
    s->pixels.assign(static_cast<size_t>(width) * height, 0);
    s->rgb555 = display->rgb555;
    s->display = display;
    return s;
}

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
    const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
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
const bool hasAvx2 = __builtin_cpu_supports("avx2");
#endif

void CopyKeyedRect(uint16_t* to, int32_t toStride, const uint16_t* from, int32_t fromStride,
                   const uint8_t* runs, int32_t count, int32_t rows, uint16_t key) {
#if defined(LOPSTRIKE_AVX2)
    if (count >= 16 && hasAvx2)
        return CopyKeyedRectWide(to, toStride, from, fromStride, runs, count, rows, key);
#endif
    for (int32_t r = 0; r < rows; ++r, to += toStride, from += fromStride) {
#if defined(__SSE2__)
        if (count >= 8) {
            const __m128i k = _mm_set1_epi16(static_cast<short>(key));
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
    if (!s->keyRunsValid) {
        s->keyRuns.resize(s->pixels.size());
        for (int32_t y = 0; y < s->height; ++y) {
            const uint16_t* row = s->pixels.data() + static_cast<size_t>(y) * s->width;
            uint8_t* runs = s->keyRuns.data() + static_cast<size_t>(y) * s->width;
            uint32_t run = 0;
            for (int32_t x = s->width - 1; x >= 0; --x) {
                run = row[x] == s->key ? std::min<uint32_t>(run + 1, 255) : 0;
                runs[x] = static_cast<uint8_t>(run);
            }
        }
        s->keyRunsValid = true;
    }
    return s->keyRuns.data();
}

void CopyPart(Surface* dst, const Rect& d, Surface* src, const Rect& s, const Rect& part, bool keyed) {
    const int64_t dw = d.right - d.left, dh = d.bottom - d.top;
    const int64_t sw = s.right - s.left, sh = s.bottom - s.top;
    const uint16_t key = src->key;
    if (dw == sw && dh == sh) {
        const int32_t count = part.right - part.left, rows = part.bottom - part.top;
        uint16_t* to = dst->pixels.data() + static_cast<int64_t>(part.top) * dst->width + part.left;
        const uint16_t* from = src->pixels.data() +
                               static_cast<int64_t>(s.top + (part.top - d.top)) * src->width +
                               s.left + (part.left - d.left);
        if (keyed)
            return CopyKeyedRect(to, dst->width, from, src->width,
                                 KeyRuns(src) + (from - src->pixels.data()), count, rows, key);
        if (count == dst->width && count == src->width)
            return static_cast<void>(std::memcpy(to, from, static_cast<size_t>(count) * rows * 2));
        for (int32_t r = 0; r < rows; ++r, to += dst->width, from += src->width)
            std::memcpy(to, from, static_cast<size_t>(count) * 2);
        return;
    }
    for (int32_t y = part.top; y < part.bottom; ++y) {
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

// A damaged header can make SDL's reader ask for gigabytes (an RLE picture can
// even describe them in a few bytes), so pictures wider or taller than this
// are refused before it reads them. The game's own are 640x480 at most.
constexpr int64_t kMaxBitmapSide = 4096;

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool BitmapSizeIsSane(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t h[26];
    const size_t got = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    if (got < 22 || h[0] != 'B' || h[1] != 'M') return false;
    int64_t w = 0, ht = 0;
    if (Le32(h + 14) == 12) {  // the old OS/2 header: 16-bit sizes
        w = h[18] | h[19] << 8;
        ht = h[20] | h[21] << 8;
    } else {
        if (got < 26) return false;
        w = static_cast<int32_t>(Le32(h + 18));
        ht = static_cast<int32_t>(Le32(h + 22));  // negative: stored top-down
    }
    return std::llabs(w) <= kMaxBitmapSide && std::llabs(ht) <= kMaxBitmapSide;
}

}  // namespace

Surface* CurrentBackBuffer() { return currentBackBuffer; }

Display* CreateDisplayDevice(Window* window) {
    if (StepFails("display")) return nullptr;
    Display* d = new Display;
    d->window = window;
    if (IsHeadless()) {
        d->rgb555 = ScriptWantsRgb555();
        return d;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The game counts its speed in frames: wait for the display only where it
    // refreshes at about 60 Hz; elsewhere the 15 ms frame floor paces alone.
    Uint32 flags = 0;
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate >= 59 && mode.refresh_rate <= 61)
        flags |= SDL_RENDERER_PRESENTVSYNC;
    d->renderer = SDL_CreateRenderer(window->sdlWindow, -1, flags);
    if (!d->renderer) d->renderer = SDL_CreateRenderer(window->sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!d->renderer) {
        delete d;
        return nullptr;
    }
    return d;
}

bool SetExclusiveScreen(Display* display) { return display && !StepFails("cooperation"); }

bool SetDisplayMode(Display* display, int32_t width, int32_t height, int32_t bitsPerPixel) {
    if (!display || StepFails("mode") || bitsPerPixel != 16) return false;
    display->width = width;
    display->height = height;
    if (display->renderer) {
        // Scaled to fit with its aspect kept: letterboxed, nearest pixel.
        if (SDL_RenderSetLogicalSize(display->renderer, width, height) != 0) return false;
    }
    return true;
}

Surface* CreatePrimarySurface(Display* display) {
    if (!display || StepFails("primary") || display->width <= 0) return nullptr;
    Surface* primary = NewSurface(display, display->width, display->height);
    if (!primary) return nullptr;
    primary->pixels.clear();
    if (display->renderer) {
        primary->texture = SDL_CreateTexture(display->renderer, SDL_PIXELFORMAT_RGB565,
                                             SDL_TEXTUREACCESS_STREAMING, display->width,
                                             display->height);
        if (!primary->texture) {
            delete primary;
            return nullptr;
        }
    }
    primary->backBuffer = NewSurface(display, display->width, display->height);
    return primary;
}

Surface* GetBackBuffer(Surface* primary) {
    if (!primary || StepFails("backbuffer")) return nullptr;
    currentBackBuffer = primary->backBuffer;
    return primary->backBuffer;
}

Surface* CreateOffscreenSurface(Display* display, int32_t width, int32_t height) {
    if (!display) return nullptr;
    return NewSurface(display, width, height);
}

Surface* LoadBitmapFile(Display* display, const char* path, int32_t width, int32_t height) {
    if (!display || !BitmapSizeIsSane(path)) return nullptr;
    SDL_Surface* bmp = SDL_LoadBMP(path);
    if (!bmp) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(
        bmp, display->rgb555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565, 0);
    SDL_FreeSurface(bmp);
    if (!converted) return nullptr;
    Surface* s = NewSurface(display, width, height);
    if (s && SDL_LockSurface(converted) == 0) {
        // Scaled to the asked size by nearest pixel.
        const int64_t bw = converted->w, bh = converted->h;
        for (int32_t y = 0; y < height; ++y) {
            const int64_t sy = y * bh / height;
            const uint16_t* row = reinterpret_cast<const uint16_t*>(
                static_cast<const uint8_t*>(converted->pixels) + sy * converted->pitch);
            for (int32_t x = 0; x < width; ++x) s->pixels[static_cast<size_t>(y) * width + x] = row[x * bw / width];
        }
        SDL_UnlockSurface(converted);
    }
    SDL_FreeSurface(converted);
    return s;
}

void ReleaseSurface(Surface* surface) {
    if (!surface) return;
    if (surface->backBuffer) {
        if (currentBackBuffer == surface->backBuffer) currentBackBuffer = nullptr;
        delete surface->backBuffer;
    }
    if (surface->texture) SDL_DestroyTexture(surface->texture);
    delete surface;
}

void ReleaseDisplayDevice(Display* display) {
    if (!display) return;
    if (display->renderer) SDL_DestroyRenderer(display->renderer);
    delete display;
}

int32_t SurfaceWidth(const Surface* surface) { return surface ? surface->width : 0; }
int32_t SurfaceHeight(const Surface* surface) { return surface ? surface->height : 0; }

bool LockSurface(Surface* surface, uint16_t** pixels, int32_t* pitchBytes, PixelFormat* format) {
    if (!surface || surface->locked || surface->pixels.empty()) return false;
    surface->locked = true;
    surface->keyRunsValid = false;
    *pixels = surface->pixels.data();
    *pitchBytes = surface->width * 2;
    if (format) *format = FormatOf(surface->rgb555);
    return true;
}

void UnlockSurface(Surface* surface) {
    if (surface) surface->locked = false;
}

bool GetSurfacePixelFormat(const Surface* surface, PixelFormat* format) {
    if (!surface) return false;
    *format = FormatOf(surface->rgb555);
    return true;
}

void SetSourceKey(Surface* surface, uint32_t key) {
    if (!surface) return;
    surface->hasKey = true;
    surface->key = static_cast<uint16_t>(key & 0xFFFF);
    surface->keyRunsValid = false;
}

Clipper* CreateClipper(Display* display) {
    if (!display || StepFails("clipper")) return nullptr;
    return new Clipper;
}

bool SetClipList(Clipper* clipper, const Rect* rects, int32_t count) {
    if (!clipper || count < 0) return false;
    clipper->rects.assign(rects, rects + count);
    return true;
}

bool AttachClipper(Surface* surface, Clipper* clipper) {
    if (!surface || !clipper) return false;
    surface->clipper = clipper;
    return true;
}

void ReleaseClipper(Clipper* clipper) { delete clipper; }

bool Blit(Surface* dst, const Rect* dstRect, Surface* src, const Rect* srcRect, uint32_t flags) {
    if (!dst || !src || dst->locked || src->locked) return false;
    const Rect d = dstRect ? *dstRect : Rect{0, 0, dst->width, dst->height};
    const Rect s = srcRect ? *srcRect : Rect{0, 0, src->width, src->height};
    if (d.left >= d.right || d.top >= d.bottom || s.left >= s.right || s.top >= s.bottom) return false;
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
        if (!Intersect(clip, whole, &area)) continue;
        if (Intersect(d, area, &part)) CopyPart(dst, d, src, s, part, keyed);
    }
    return true;
}

bool FillSurface(Surface* dst, uint32_t color) {
    if (!dst || dst->locked) return false;
    const uint16_t value = static_cast<uint16_t>(color & 0xFFFF);
    uint16_t* p = dst->pixels.data();
    const size_t n = dst->pixels.size();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi16(static_cast<short>(value));
    for (; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
#endif
    for (; i < n; ++i) p[i] = value;
    return true;
}

bool Flip(Surface* primary) {
    if (!primary || !primary->backBuffer) return false;
    Display* display = primary->display;
    if (!display->renderer || !primary->texture) return true;
    SDL_UpdateTexture(primary->texture, nullptr, primary->backBuffer->pixels.data(),
                      primary->backBuffer->width * 2);
    SDL_SetRenderDrawColor(display->renderer, 0, 0, 0, 255);
    SDL_RenderClear(display->renderer);
    SDL_RenderCopy(display->renderer, primary->texture, nullptr, nullptr);
    SDL_RenderPresent(display->renderer);
    return true;
}

bool WriteSurfaceBmp(Surface* surface, const char* path) {
    if (!surface || surface->pixels.empty()) return false;
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const int32_t w = surface->width, h = surface->height;
    const int32_t rowBytes = (w * 3 + 3) & ~3;
    const uint32_t dataSize = static_cast<uint32_t>(rowBytes) * h;
    uint8_t header[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    header[26] = 1;
    header[28] = 24;
    put32(34, dataSize);
    std::fwrite(header, 1, sizeof header, f);
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    for (int32_t y = h - 1; y >= 0; --y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint16_t p = surface->pixels[static_cast<size_t>(y) * w + x];
            uint8_t r, g, b;
            if (surface->rgb555) {
                r = static_cast<uint8_t>(((p >> 10) & 31) * 255 / 31);
                g = static_cast<uint8_t>(((p >> 5) & 31) * 255 / 31);
            } else {
                r = static_cast<uint8_t>(((p >> 11) & 31) * 255 / 31);
                g = static_cast<uint8_t>(((p >> 5) & 63) * 255 / 63);
            }
            b = static_cast<uint8_t>((p & 31) * 255 / 31);
            row[x * 3] = b;
            row[x * 3 + 1] = g;
            row[x * 3 + 2] = r;
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0;
}

}  // namespace plat
