// The desktop icon: a bunny under a parachute, painted at each icon size.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"

// The sizes the icon is written at, in pixels square.
inline constexpr int kIconSizes[] = {64, 128, 256};
// The size built into the game for its window.
inline constexpr int kWindowIconSize = 64;

Image PaintIcon(int size);
std::vector<uint8_t> EncodePng(const Image& img);
bool WritePng(const std::string& path, const Image& img);
