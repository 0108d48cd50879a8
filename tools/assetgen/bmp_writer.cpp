// Windows bitmap files: 24 bits per pixel, uncompressed, rows stored bottom-up.
#include <cstdio>

#include "raster.h"

namespace {
// Builds the whole bitmap in memory, low byte first through Put16 and Put32, then writes it in one
// call; a header field's place comes only from the order of the pushes.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
}  // namespace

bool WriteBmp24(const std::string& path, int w, int h, const std::vector<Rgb>& px) {
    // Rows are padded to a multiple of four bytes: w = 5 gives 15 bytes of pixels and a row of 16.
    uint32_t rowBytes = (uint32_t)((w * 3 + 3) & ~3);
    uint32_t dataBytes = rowBytes * (uint32_t)h;
    std::vector<uint8_t> b;
    b.reserve(54 + dataBytes);
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + dataBytes);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);  // BITMAPINFOHEADER
    Put32(b, (uint32_t)w);
    Put32(b, (uint32_t)h);
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);  // no compression
    Put32(b, dataBytes);
    Put32(b, 2835);  // 72 dpi
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            Rgb c = px[(size_t)(y * w + x)];
            b.push_back(c.b);
            b.push_back(c.g);
            b.push_back(c.r);
        }
        for (uint32_t i = (uint32_t)(w * 3); i < rowBytes; ++i) b.push_back(0);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose comes first so that the file is closed even after a short write, and a failed final
    // flush also returns false.
    return std::fclose(f) == 0 && ok;
}
