// The generator's parts: the three pictures, the sounds, the songs.
#pragma once
#include <string>
#include <vector>

#include "raster.h"

// One picture on the sprite sheet, as left, top, right, bottom (right and bottom exclusive).
struct SheetEntry {
    std::string name;
    int left, top, right, bottom;
};

// Night blue behind the title; also the sprite sheet's and the title picture's key.
constexpr Rgb kKeyColour{14, 18, 52};
// The dark ring around sprites and letters: far enough from the key in 5-5-5.
constexpr Rgb kInk{30, 20, 28};

void PaintSprites(Image& sheet, std::vector<SheetEntry>& entries);
void PaintFont(Image& sheet, std::vector<SheetEntry>& entries);
// A 5x7 glyph for the big title letters; rows top to bottom, bit 4 is the left column.
const uint8_t* GlyphRows(char c);
Image PaintTitle();
Image PaintBackground();
bool WriteSounds(const std::string& dir);
bool WriteSongs(const std::string& dir);
bool WriteContactSheet(const std::string& path);
// The desktop icon at every size, as DIR/lopstrike-SIZE.png.
bool WriteIcons(const std::string& dir);
// The window's icon as a C++ initializer list, for the game to build in.
bool WriteIconPixels(const std::string& path);
