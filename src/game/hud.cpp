#include "game/hud.h"

void DrawHud() {}
void LoadHighScore() {}
void SaveHighScore() {}
