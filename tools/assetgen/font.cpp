// The text font: 40 glyphs of 12x12 in one row of the sheet, light letters on a dark backing.
#include <cstring>
#include <vector>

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

// The backing that keeps a letter readable over the sky, a white parachute or
// a bunny: every pixel touching a stroke, diagonals too, and every enclosed
// counter are dark, and the side away from the light (below and right of a
// stroke) darker still, as a shadow.
constexpr Rgb kShadowInk{10, 6, 12};

void DarkBacking(Image& img) {
    const std::vector<uint8_t> stroke = img.on;
    auto isStroke = [&](int x, int y) { return img.In(x, y) && stroke[(size_t)(y * img.w + x)]; };
    // The open pixels reachable from the cell's edge; any others are counters.
    std::vector<uint8_t> open(stroke.size(), 0);
    std::vector<int> todo;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if ((x == 0 || y == 0 || x == img.w - 1 || y == img.h - 1) && !isStroke(x, y)) todo.push_back(y * img.w + x);
    while (!todo.empty()) {
        int i = todo.back();
        todo.pop_back();
        if (open[(size_t)i]) continue;
        open[(size_t)i] = 1;
        int x = i % img.w, y = i / img.w;
        const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (auto& d : step)
            if (img.In(x + d[0], y + d[1]) && !isStroke(x + d[0], y + d[1])) todo.push_back((y + d[1]) * img.w + x + d[0]);
    }
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            if (isStroke(x, y)) continue;
            bool touches = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) touches = touches || isStroke(x + dx, y + dy);
            if (!touches && open[(size_t)(y * img.w + x)]) continue;
            bool shaded = isStroke(x - 1, y) || isStroke(x, y - 1) || isStroke(x - 1, y - 1);
            img.Put(x, y, shaded ? kShadowInk : kInk);
        }
}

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
                            float t = (float)(y - 1) / 9.0f;
                            img.Put(x, y, MixRgb(Rgb{255, 255, 255}, Rgb{255, 200, 90}, t * t));
                        }
            }
        }
        DarkBacking(img);
        std::string name = std::string("font ") + kGlyphChars[k];
        PlaceSprite(sheet, entries, name, 1 + 13 * k, 458, img);
    }
}
