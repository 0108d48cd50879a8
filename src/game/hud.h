// The HUD strip, the top score and the high-score file.
#pragma once
#include <cstdint>

void DrawHud();
void LoadHighScore();
void SaveHighScore();

// Prints the top-strip score line into textBuffer; gives its length.
int32_t PrintScoreLine();
