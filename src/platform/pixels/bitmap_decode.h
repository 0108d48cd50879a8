// The machine's own part of reading a picture: a BMP file's pixels in the
// display's 16-bit format. Used only by the display's own files.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

namespace plat {

struct DecodedPicture {
    int32_t width = 0, height = 0;
    std::vector<uint16_t> pixels;  // rows top to bottom, `width` pixels each
};

// Reads the BMP file open at its start in `file`, which it takes and closes,
// into 5-5-5 pixels when `rgb555`, else 5-6-5. False when it cannot be read.
bool DecodeBitmap(std::FILE* file, bool rgb555, DecodedPicture* picture);

}  // namespace plat
