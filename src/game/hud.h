// The HUD strip, the top score and the high-score file.
#pragma once
#include <cstdint>

// Where the best body count is kept: "hiscore.dat" in the current folder
// unless start-up chose another place.
extern const char* highScoreFile;

void DrawHud();
void LoadHighScore();
void SaveHighScore();

// Prints the top-strip score line into textBuffer; gives its length.
int32_t PrintScoreLine();
