/*
 * Draws text one character at a time through the shared blitDest and blitSource, so a call leaves
 * both rectangles overwritten. Exactly the given count of characters is read, with no stop at a
 * terminator.
 */
#include "graphics/font.h"

#include "graphics/display.h"

char textBuffer[256];

namespace {

// The cell of a character in the font row, or -1 when it has no picture.
int32_t GlyphCell(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= '0' && c <= '9') return 26 + (c - '0');
    switch (c) {
        case '.': return 36;
        case '!': return 37;
        case '?': return 38;
        case '*': return 39;
        default: return -1;
    }
}

}  // namespace

void DrawFontText(const char* text, int32_t x, int32_t y, int32_t length) {
    if (length <= 0) return;
    for (int32_t i = 0; i < length; ++i) {
        blitDest.left = x + 11 * i;
        blitDest.top = y;
        blitDest.right = blitDest.left + 12;
        blitDest.bottom = y + 12;
        const int32_t cell = GlyphCell(text[i]);
        if (cell < 0) continue;  // an empty step
        // Cells lie 13 pixels apart from column 1: 'C' is cell 2 and starts at 27.
        blitSource.left = 1 + 13 * cell;
        blitSource.top = 458;
        blitSource.right = blitSource.left + 12;
        blitSource.bottom = 470;
        BlitSprite();
    }
}

// Ten characters give 320 - 55 = 265.
int32_t CenteredTextX(int32_t length) { return 320 - (11 * length) / 2; }
