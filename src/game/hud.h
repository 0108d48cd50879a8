// The HUD strip, the top score and the high-score file.
#pragma once

void DrawHud();
void LoadHighScore();
void SaveHighScore();
