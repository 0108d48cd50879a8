// The machine gun, the shotgun, the ammunition housekeeping and the hit test.
#pragma once
#include <cstdint>

void UpdateAmmo();
void UpdateWeapons();
void FireMachineGun();
void FireShotgun(int32_t x, int32_t y);
int32_t BoxesOverlap(int32_t x1, int32_t y1, int32_t w1, int32_t h1,
                     int32_t x2, int32_t y2, int32_t w2, int32_t h2);
