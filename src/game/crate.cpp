#include "game/crate.h"

SupplyCrate crate;
AmmoPickup pickup;

void InitCrate() {}
void SpawnCrate(int32_t, int32_t) {}
void UpdateCrate() {}
void DrawCrate() {}
void InitPickup() {}
void SpawnPickup(int32_t, int32_t) {}
void UpdatePickup() {}
void DrawPickup() {}
