// Small 24-bit BMP pictures made and read by the tests themselves.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;  // top row first
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * (size_t)width + (size_t)x]; }
};

void WriteBmp(const std::filesystem::path& path, int width, int height,
              const std::function<Rgb(int x, int y)>& colour);
// Reads an uncompressed 24-bit BMP such as the runner's screenshots.
Picture ReadBmp(const std::filesystem::path& path);

// 5-6-5 value of a colour as the display stores it (low bits dropped).
inline uint16_t To565(Rgb c) { return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)); }
inline uint16_t To555(Rgb c) { return static_cast<uint16_t>(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3)); }
// The colour a screenshot shows for a 5-6-5 pixel.
inline Rgb From565(uint16_t p) {
    return Rgb{static_cast<uint8_t>(((p >> 11) & 31) * 255 / 31),
               static_cast<uint8_t>(((p >> 5) & 63) * 255 / 63),
               static_cast<uint8_t>((p & 31) * 255 / 31)};
}
