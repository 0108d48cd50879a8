#include "platform/pixels/present_tiles.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace plat {

namespace {

void Measure(ChangedTiles* tiles, int32_t width, int32_t height) {
    tiles->rows = (height + kTileRows - 1) / kTileRows;
    tiles->columns = (width + kTileColumns - 1) / kTileColumns;
}

// Whether the `n` pixels of a tile differ, a whole tile as two 128-bit
// vectors: the browser's C library compares byte by byte, which cost it
// more than all the rest of presenting.
bool Differ(const uint16_t* a, const uint16_t* b, int32_t n) {
    static_assert(kTileColumns == 16, "a tile's row is two vectors");
    typedef uint64_t Half __attribute__((vector_size(16)));
    if (n == kTileColumns) {
        Half x[2], y[2];
        std::memcpy(x, a, sizeof x);
        std::memcpy(y, b, sizeof y);
        const Half d = (x[0] ^ y[0]) | (x[1] ^ y[1]);
        return (d[0] | d[1]) != 0;
    }
    for (int32_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return true;
    return false;
}

}  // namespace

bool FitsInTiles(int32_t width, int32_t height) {
    return width > 0 && height > 0 && (height + kTileRows - 1) / kTileRows <= kMaxTileRows &&
           (width + kTileColumns - 1) / kTileColumns <= kMaxTileColumns;
}

bool NoteChangedTiles(ChangedTiles* tiles, const uint16_t* now, uint16_t* before, int32_t width, int32_t height) {
    Measure(tiles, width, height);
    bool any = false;
    for (int r = 0; r < tiles->rows; ++r) {
        bool* changed = tiles->changed[r];
        std::fill(changed, changed + tiles->columns, false);
        const int32_t end = std::min(height, (r + 1) * kTileRows);
        for (int32_t y = r * kTileRows; y < end; ++y) {
            const uint16_t* a = now + size_t(y) * size_t(width);
            uint16_t* b = before + size_t(y) * size_t(width);
            // Tile by tile: each pixel is read once, changed or not.
            for (int t = 0; t < tiles->columns; ++t) {
                const int32_t x = t * kTileColumns;
                const int32_t n = std::min(kTileColumns, width - x);
                if (!Differ(a + x, b + x, n)) continue;
                std::memcpy(b + x, a + x, size_t(n) * 2);
                changed[t] = true;
                any = true;
            }
        }
    }
    return any;
}

void MarkAllTiles(ChangedTiles* tiles, int32_t width, int32_t height) {
    Measure(tiles, width, height);
    for (int r = 0; r < tiles->rows; ++r) std::fill(tiles->changed[r], tiles->changed[r] + tiles->columns, true);
}

}  // namespace plat
