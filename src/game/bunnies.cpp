#include "game/bunnies.h"

Bunny bunnies[kBunnySlots];
Parachute parachutes[kParachuteSlots];

void InitBunnies() {}
void UpdateBunnies() {}
void DrawBunnies() {}
void InitBunnyParachutes() {}
void AttachBunnyParachute(int32_t) {}
void MoveBunnyParachutes() {}
void DrawBunnyParachutes() {}
void InitCrateParachute() {}
void AttachCrateParachute() {}
void MoveCrateParachute() {}
void DrawCrateParachute() {}
void BunnyLanded(int32_t, int32_t) {}
