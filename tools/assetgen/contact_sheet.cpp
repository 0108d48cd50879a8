// A review sheet: every sprite at three times its size, named, over a checkerboard.
#include <algorithm>
#include <cctype>

#include "assets.h"

// Paints the sprites on a scratch sheet, gives each entry a tile, then copies the tiles enlarged
// into one picture for WriteBmp24. All tiles are placed before any is drawn, because the last row
// settles the picture's height. Captions are copied from the glyph row of the same scratch sheet.
bool WriteContactSheet(const std::string& path) {
    Image sheet(640, 480);
    std::vector<SheetEntry> entries;
    PaintSprites(sheet, entries);
    const std::string glyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.!?*";
    const int scale = 3, width = 1400, pad = 10, labelH = 14;
    // Lay the tiles out in rows, wrapping at the sheet's width.
    struct Tile {
        // Points into `entries`, which must not grow once tiles exist.
        const SheetEntry* e;
        int x, y;
    };
    std::vector<Tile> tiles;
    int x = pad, y = pad, rowH = 0;
    for (const SheetEntry& e : entries) {
        // A long name can widen its tile: a 10-pixel sprite with an 8-letter name takes max(30,
        // 88) = 88.
        int w = std::max((e.right - e.left) * scale, (int)e.name.size() * 11), h = (e.bottom - e.top) * scale + labelH;
        if (x + w + pad > width) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        tiles.push_back({&e, x, y});
        x += w + pad;
        rowH = std::max(rowH, h);
    }
    int height = y + rowH + pad;
    std::vector<Rgb> out((size_t)width * (size_t)height, Rgb{60, 60, 66});
    for (const Tile& t : tiles) {
        const SheetEntry& e = *t.e;
        int w = (e.right - e.left) * scale, h = (e.bottom - e.top) * scale;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                int sx = e.left + i / scale, sy = e.top + j / scale;
                bool dark = ((i / 6) + (j / 6)) % 2;
                Rgb c = sheet.Opaque(sx, sy) ? sheet.Get(sx, sy) : (dark ? Rgb{150, 150, 156} : Rgb{200, 200, 206});
                out[(size_t)(t.y + j) * width + (size_t)t.x + (size_t)i] = c;
            }
        // The name, in the game's own font.
        for (size_t k = 0; k < e.name.size(); ++k) {
            // The index is also the glyph's place on the sheet, so `glyphs` must keep PaintFont's
            // order: C is 2, at x = 27.
            size_t g = glyphs.find((char)std::toupper((unsigned char)e.name[k]));
            // A character without a glyph leaves a gap, since k still advances.
            if (g == std::string::npos) continue;
            for (int j = 0; j < 12; ++j)
                for (int i = 0; i < 12; ++i) {
                    int sx = 1 + 13 * (int)g + i, sy = 458 + j;
                    int ox = t.x + (int)k * 11 + i, oy = t.y + h + 1 + j;
                    if (sheet.Opaque(sx, sy) && ox < width && oy < height)
                        out[(size_t)oy * width + (size_t)ox] = sheet.Get(sx, sy);
                }
        }
    }
    return WriteBmp24(path, width, height, out);
}
