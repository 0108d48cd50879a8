// Reading pictures from BMP files and writing screenshots.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/pixels/bitmap_decode.h"
#include "platform/pixels/display_objects.h"
#include "platform/files.h"

namespace plat {

namespace {

// A damaged header can make SDL's reader ask for gigabytes (an RLE picture can
// even describe them in a few bytes), so pictures of more pixels than this are
// refused before it reads them. Any shape within it loads and is scaled.
constexpr int64_t kMaxBitmapPixels = int64_t(64) << 20;

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads the header from the start of `f` and leaves `f` there again.
bool BitmapSizeIsSane(FILE* f) {
    uint8_t h[26];
    const size_t got = std::fread(h, 1, sizeof h, f);
    if (std::fseek(f, 0, SEEK_SET) != 0) return false;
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
    return std::llabs(w) * std::llabs(ht) <= kMaxBitmapPixels;  // at most 2^62: no overflow
}

// Only a regular file of a sane size is decoded.
bool ReadBitmap(const char* path, bool rgb555, DecodedPicture* picture) {
    FILE* f = OpenRegularFile(path);
    if (!f) return false;
    if (!BitmapSizeIsSane(f)) {
        std::fclose(f);
        return false;
    }
    return DecodeBitmap(f, rgb555, picture);
}

}  // namespace

Surface* LoadBitmapFile(Display* display, const char* path, int32_t width, int32_t height) {
    if (!display) return nullptr;
    DecodedPicture picture;
    if (!ReadBitmap(path, display->rgb555, &picture) || picture.width <= 0 || picture.height <= 0) return nullptr;
    Surface* s = NewSurface(display, width, height);
    if (s) {
        // Scaled to the asked size by nearest pixel.
        const int64_t bw = picture.width, bh = picture.height;
        for (int32_t y = 0; y < height; ++y) {
            const int64_t sy = y * bh / height;
            const uint16_t* row = picture.pixels.data() + sy * bw;
            for (int32_t x = 0; x < width; ++x)
                s->pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                    row[x * bw / width];
        }
    }
    return s;
}

bool WriteSurfaceBmp(Surface* surface, const char* path) {
    if (!surface || surface->pixels.empty()) return false;
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const int32_t w = surface->width, h = surface->height;
    const int32_t rowBytes = (w * 3 + 3) & ~3;
    const uint32_t dataSize = static_cast<uint32_t>(rowBytes) * static_cast<unsigned>(h);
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
    // Every write counts: a full disk or a file size limit must not pass for a shot.
    bool written = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    for (int32_t y = h - 1; y >= 0 && written; --y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint16_t p =
                surface->pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            uint8_t r, g, b;
            if (surface->rgb555) {
                r = static_cast<uint8_t>(((p >> 10) & 31) * 255 / 31);
                g = static_cast<uint8_t>(((p >> 5) & 31) * 255 / 31);
            } else {
                r = static_cast<uint8_t>(((p >> 11) & 31) * 255 / 31);
                g = static_cast<uint8_t>(((p >> 5) & 63) * 255 / 63);
            }
            b = static_cast<uint8_t>((p & 31) * 255 / 31);
            row[static_cast<size_t>(x * 3)] = b;
            row[static_cast<size_t>(x * 3 + 1)] = g;
            row[static_cast<size_t>(x * 3 + 2)] = r;
        }
        written = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    const int why = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written) errno = why;  // the first failure says why
    return written && closed;
}

}  // namespace plat
