// Reading BMP files in the page: uncompressed pictures of 1, 4, 8, 16, 24 or
// 32 bits a pixel, bottom-up or top-down, each colour cut to the display's
// bits as the desktop's reader converts it.
#include "platform/pixels/bitmap_decode.h"

#include <cstdlib>

namespace plat {

namespace {

// Reads a little-endian number by starting from its last, highest byte: 2C 01 gives 1, then 1 *
// 256 + 44 = 300.
uint32_t Le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

struct Rgb {
    uint8_t r, g, b;
};

// Drops each colour's low bits. Red 255, green 128, blue 8 become 31, 32, 1 in 5-6-5 (0xFC01) and
// 31, 16, 1 in 5-5-5 (0x7E01).
uint16_t Pack(Rgb c, bool rgb555) {
    if (rgb555) return uint16_t((c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3);
    return uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
}

// Refusals all come before the picture is first written, so a false result leaves it as it was.
bool Decode(const std::vector<uint8_t>& file, bool rgb555, DecodedPicture* picture) {
    // The 14-byte file header and the smallest picture header, 12 bytes, make 26.
    if (file.size() < 26) return false;
    const uint8_t* h = file.data();
    const uint32_t dataAt = Le(h + 10, 4);
    const uint32_t headerSize = Le(h + 14, 4);
    int64_t w, ht;
    uint32_t bits, compression = 0, colorsUsed = 0;
    size_t paletteAt = 14 + headerSize, paletteEntry = 4;
    if (headerSize == 12) {
        w = Le(h + 18, 2);
        ht = Le(h + 20, 2);
        bits = Le(h + 24, 2);
        paletteEntry = 3;
    } else {
        if (headerSize < 40 || file.size() < 54) return false;
        w = int32_t(Le(h + 18, 4));
        ht = int32_t(Le(h + 22, 4));
        bits = Le(h + 28, 2);
        compression = Le(h + 30, 4);
        colorsUsed = Le(h + 46, 4);
    }
    // A negative height marks rows stored from the top. The 12-byte header's height is read
    // unsigned, so its pictures are always bottom-up.
    const bool topDown = ht < 0;
    ht = std::llabs(ht);
    if (w <= 0 || ht <= 0 || compression != 0) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    std::vector<Rgb> palette;
    if (bits <= 8) {
        // A colour count of zero, or one too large for the depth, means the full table: 16 entries
        // at 4 bits.
        const uint32_t count = colorsUsed && colorsUsed <= (1u << bits) ? colorsUsed : 1u << bits;
        for (uint32_t i = 0; i < count; ++i) {
            const size_t at = paletteAt + i * paletteEntry;
            // A table cut off by the file's end is kept as far as it goes; pixels that point past
            // it stay black.
            if (at + 3 > file.size()) break;
            palette.push_back(Rgb{h[at + 2], h[at + 1], h[at]});
        }
    }
    // Rows are padded to whole 4-byte words: 5 pixels of 24 bits take 120 bits, so 151 / 32 * 4 =
    // 16 bytes.
    const size_t stride = (size_t(w) * bits + 31) / 32 * 4;
    if (dataAt > file.size() || (file.size() - dataAt) / stride < size_t(ht)) return false;
    picture->width = int32_t(w);
    picture->height = int32_t(ht);
    picture->pixels.assign(size_t(w) * size_t(ht), 0);
    for (int64_t y = 0; y < ht; ++y) {
        const uint8_t* row = h + dataAt + size_t(topDown ? y : ht - 1 - y) * stride;
        uint16_t* to = picture->pixels.data() + size_t(y) * size_t(w);
        for (int64_t x = 0; x < w; ++x) {
            Rgb c{0, 0, 0};
            if (bits <= 8) {
                const size_t bit = size_t(x) * bits;
                // The leftmost pixel lies in a byte's highest bits. At 4 bits, pixel 2 starts at
                // bit 8: byte 1, shifted down by 4.
                const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                if (index < palette.size()) c = palette[index];
            } else if (bits == 16) {  // 5-5-5, each widened to 8 bits first (v * 255 / 31, as SDL does)
                const uint32_t p = Le(row + x * 2, 2);
                const auto widen = [](uint32_t v) { return uint8_t(v * 255 / 31); };
                c = Rgb{widen(p >> 10 & 31), widen(p >> 5 & 31), widen(p & 31)};
            } else {
                const uint8_t* p = row + x * (bits / 8);
                c = Rgb{p[2], p[1], p[0]};
            }
            to[x] = Pack(c, rgb555);
        }
    }
    return true;
}

}  // namespace

// Takes over the file and closes it whatever the outcome.
bool DecodeBitmap(std::FILE* file, bool rgb555, DecodedPicture* picture) {
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return Decode(bytes, rgb555, picture);
}

}  // namespace plat
