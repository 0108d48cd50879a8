// The desktop icon: a bunny under a parachute, painted at each icon size.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"

// The sizes the icon is written at, in pixels square: the desktop's, then
// the page's (its web app manifest names them).
inline constexpr int kIconSizes[] = {64, 128, 256};
inline constexpr int kPageIconSizes[] = {192, 512};
// The size built into the game for its window.
inline constexpr int kWindowIconSize = 64;

Image PaintIcon(int size);
std::vector<uint8_t> EncodePng(const Image& img);
bool WritePng(const std::string& path, const Image& img);
