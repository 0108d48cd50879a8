// What changed in the back buffer since it was last presented, by tiles of
// the picture, so that a present converts and hands over only those: where
// little moves, little is copied. Portable: the desktop's window and the
// browser's canvas both use it. Used only by the display's own files.
#pragma once
#include <cstdint>

namespace plat {

// Small tiles pay: the particles are single pixels all over the sky, and the
// cost of handing over one more rectangle stays below what it saves copying.
constexpr int kTileRows = 8, kTileColumns = 16;
constexpr int kMaxTileRows = 128, kMaxTileColumns = 128;
// A row of tiles has at most half its tiles as separate runs, plus one.
constexpr int kMaxTileRuns = kMaxTileRows * (kMaxTileColumns / 2 + 1);

struct ChangedTiles {
    int rows = 0, columns = 0;  // of tiles over the picture
    bool changed[kMaxTileRows][kMaxTileColumns];
};

// A picture of more tiles than are counted is always presented whole.
bool FitsInTiles(int32_t width, int32_t height);

// Marks the tiles where `now` differs from `before` (both `width` pixels a
// row) and copies them into `before`; false when nothing changed.
bool NoteChangedTiles(ChangedTiles* tiles, const uint16_t* now, uint16_t* before, int32_t width, int32_t height);

// Every tile changed: a whole present.
void MarkAllTiles(ChangedTiles* tiles, int32_t width, int32_t height);

// A run of neighbouring changed tiles in one row of tiles, in picture pixels.
struct TileRun {
    int32_t left, top, right, bottom;  // right and bottom exclusive
};
// Calls `take(run)` for each run, row of tiles by row, left to right.
template <typename Take>
void ForEachRun(const ChangedTiles& tiles, int32_t width, int32_t height, Take take) {
    for (int r = 0; r < tiles.rows; ++r) {
        const int32_t top = r * kTileRows, bottom = top + kTileRows < height ? top + kTileRows : height;
        for (int t = 0; t < tiles.columns;) {
            if (!tiles.changed[r][t]) {
                ++t;
                continue;
            }
            const int start = t;
            while (t < tiles.columns && tiles.changed[r][t]) ++t;
            const int32_t right = t * kTileColumns < width ? t * kTileColumns : width;
            take(TileRun{start * kTileColumns, top, right, bottom});
        }
    }
}

}  // namespace plat
