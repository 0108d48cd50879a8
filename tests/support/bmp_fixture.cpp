/*
 * Builds a 24-bit BMP as one byte vector and writes it out in a single call, and parses such a
 * file back into a Picture. In both directions the top picture row is the last in the file, and
 * the file's blue, green, red order is swapped to and from Rgb. Put32 and Get32 handle the low
 * byte first, whatever the byte order of the host.
 */
#include "bmp_fixture.h"

#include <fstream>
#include <stdexcept>

namespace {
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + (size_t)i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return (unsigned)(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
}  // namespace

void WriteBmp(const std::filesystem::path& path, int width, int height,
              const std::function<Rgb(int x, int y)>& colour) {
    // Each row is padded to a multiple of four bytes: a width of 3 has 9 colour bytes and takes (9
    // + 3) & ~3 = 12.
    const int rowBytes = (width * 3 + 3) & ~3;
    std::vector<uint8_t> b(54 + static_cast<size_t>(rowBytes) * (size_t)height, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    Put32(b, 22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < height; ++y) {
        size_t row = 54 + static_cast<size_t>(height - 1 - y) * (size_t)rowBytes;
        for (int x = 0; x < width; ++x) {
            Rgb c = colour(x, y);
            b[row + (size_t)(x * 3)] = c.b;
            b[row + (size_t)(x * 3) + 1] = c.g;
            b[row + (size_t)(x * 3) + 2] = c.r;
        }
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), (std::streamsize)b.size());
}

Picture ReadBmp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size is tested first, so that the header bytes looked at here and below exist.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || b[28] != 24)
        throw std::runtime_error("not a 24-bit BMP: " + path.string());
    Picture p;
    p.width = static_cast<int>(Get32(b, 18));
    p.height = static_cast<int>(Get32(b, 22));
    // The pixels start where the file says, so a header longer than 54 bytes is skipped correctly.
    const uint32_t offset = Get32(b, 10);
    const int rowBytes = (p.width * 3 + 3) & ~3;
    p.pixels.resize(static_cast<size_t>(p.width) * (size_t)p.height);
    for (int y = 0; y < p.height; ++y) {
        size_t row = offset + static_cast<size_t>(p.height - 1 - y) * (size_t)rowBytes;
        for (int x = 0; x < p.width; ++x)
            p.pixels[static_cast<size_t>(y) * (size_t)p.width + (size_t)x] =
                Rgb{b[row + (size_t)(x * 3) + 2], b[row + (size_t)(x * 3) + 1], b[row + (size_t)(x * 3)]};
    }
    return p;
}
