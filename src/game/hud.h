// The HUD strip, the top score and the high-score file.
#pragma once
#include <cstdint>

// Where the best body count is kept: "hiscore.dat" in the current folder
// unless start-up chose another place; null when no place can keep it.
extern const char* highScoreFile;
// 1 while the file may be written; 0 once it could not be read (it is then
// never replaced) or a save failed (said once either way).
extern int32_t highScoreKept;

void DrawHud();
void LoadHighScore();
// At every return to the title screen.
void SaveHighScore();
// When the program ends, whichever way: saves only a best above the one on file.
void SaveHighScoreOnExit();

// Prints the top-strip score line into textBuffer; gives its length.
int32_t PrintScoreLine();
