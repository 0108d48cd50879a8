// Text in the sprite sheet's 12x12 bitmap font.
#pragma once
#include <cstdint>

// Formatted texts are printed here just before they are drawn.
extern char textBuffer[256];

void DrawFontText(const char* text, int32_t x, int32_t y, int32_t length);
int32_t CenteredTextX(int32_t length);
