// The text font: 40 glyphs of 12x12 in one row of the sheet, light letters with a dark ring.
#include <cstring>

#include "assets.h"
#include "sprites.h"

namespace {
const char* const kGlyphChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.!?*";

// 5x7 designs, one string of 35 cells per glyph.
const char* const kGlyphs[40] = {
    ".###.#...##...#######...##...##...#",  // A
    "####.#...##...#####.#...##...#####.",  // B
    ".###.#...##....#....#....#...#.###.",  // C
    "####.#...##...##...##...##...#####.",  // D
    "######....#....####.#....#....#####",  // E
    "######....#....####.#....#....#....",  // F
    ".###.#...##....#.####...##...#.####",  // G
    "#...##...##...#######...##...##...#",  // H
    ".###...#....#....#....#....#...###.",  // I
    "..###...#....#....#....#.#..#..##..",  // J
    "#...##..#.#.#..##...#.#..#..#.#...#",  // K
    "#....#....#....#....#....#....#####",  // L
    "#...###.###.#.##.#.##...##...##...#",  // M
    "#...##...###..##.#.##..###...##...#",  // N
    ".###.#...##...##...##...##...#.###.",  // O
    "####.#...##...#####.#....#....#....",  // P
    ".###.#...##...##...##.#.##..#..##.#",  // Q
    "####.#...##...#####.#.#..#..#.#...#",  // R
    ".#####....#.....###.....#....#####.",  // S
    "#####..#....#....#....#....#....#..",  // T
    "#...##...##...##...##...##...#.###.",  // U
    "#...##...##...##...##...#.#.#...#..",  // V
    "#...##...##...##.#.##.#.##.#.#.#.#.",  // W
    "#...##...#.#.#...#...#.#.#...##...#",  // X
    "#...##...##...#.#.#...#....#....#..",  // Y
    "#####....#...#...#...#...#....#####",  // Z
    ".###.#...##..###.#.###..##...#.###.",  // 0
    "..#...##....#....#....#....#...###.",  // 1
    ".###.#...#....#..##..#...#....#####",  // 2
    "####.....#....#.###.....#....#####.",  // 3
    "#..#.#..#.#..#.#####...#....#....#.",  // 4
    "######....#....####.....##...#.###.",  // 5
    ".###.#....#....####.#...##...#.###.",  // 6
    "#####....#...#...#...#....#....#...",  // 7
    ".###.#...##...#.###.#...##...#.###.",  // 8
    ".###.#...##...#.####....#....#.###.",  // 9
    "..........................##...##..",  // .
    "..#....#....#....#....#.........#..",  // !
    ".###.#...#....#..##...#.........#..",  // ?
    ".......#..#.#.#.###.#.#.#..#.......",  // *
};

uint8_t gRows[40][7];

// Stroke rows and columns (the outer ones and the middle) are two pixels thick,
// the others one: 5x7 becomes 8x10 with even strokes.
const int kColW[5] = {2, 1, 2, 1, 2};
const int kRowH[7] = {2, 1, 1, 2, 1, 1, 2};
}  // namespace

const uint8_t* GlyphRows(char c) {
    const char* at = std::strchr(kGlyphChars, c);
    if (!at || !c) return nullptr;
    int k = (int)(at - kGlyphChars);
    for (int r = 0; r < 7; ++r) {
        uint8_t bits = 0;
        for (int col = 0; col < 5; ++col) {
            size_t i = (size_t)(r * 5 + col);
            if (i < std::strlen(kGlyphs[k]) && kGlyphs[k][i] == '#') bits |= (uint8_t)(16 >> col);
        }
        gRows[k][r] = bits;
    }
    return gRows[k];
}

void PaintFont(Image& sheet, std::vector<SheetEntry>& entries) {
    for (int k = 0; k < 40; ++k) {
        const uint8_t* rows = GlyphRows(kGlyphChars[k]);
        Image img(12, 12);
        int y = 1;
        for (int r = 0; r < 7; ++r) {
            for (int dy = 0; dy < kRowH[r]; ++dy, ++y) {
                int x = 2;
                for (int c = 0; c < 5; ++c)
                    for (int dx = 0; dx < kColW[c]; ++dx, ++x)
                        if (rows[r] & (16 >> c)) {
                            // White at the top warming to gold at the foot.
                            float t = (y - 1) / 9.0f;
                            img.Put(x, y, MixRgb(Rgb{255, 255, 255}, Rgb{255, 200, 90}, t * t));
                        }
            }
        }
        Outline(img, kInk);
        std::string name = std::string("font ") + kGlyphChars[k];
        PlaceSprite(sheet, entries, name, 1 + 13 * k, 458, img);
    }
}
