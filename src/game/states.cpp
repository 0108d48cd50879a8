#include "game/states.h"

GameProgress progress = {Title, 30, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

void RunTitleFrame() {}
void RunPlayingFrame() {}
void RunGameOverFrame() {}
void StartGame() {}
void ReturnToTitle() {}
void TickSurvivalClock() {}
