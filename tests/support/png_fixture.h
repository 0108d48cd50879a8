// Reads the icons the asset generator writes: 8-bit RGBA PNG whose image data
// is a zlib stream of stored deflate blocks. Every CRC, the zlib header, the
// block lengths and the Adler-32 sum are checked; any fault is an error text.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r, g, b, a;
};

struct PngPicture {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;  // top row first
    std::string error;         // empty when the file was read
    const Rgba& at(int x, int y) const { return pixels[static_cast<size_t>(y) * (size_t)width + (size_t)x]; }
};

uint32_t PngCrc32(const uint8_t* data, size_t n);
PngPicture ReadStoredPng(const std::filesystem::path& path);
