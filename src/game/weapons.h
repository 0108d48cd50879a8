// The machine gun, the shotgun, the ammunition housekeeping and the hit test.
#pragma once
#include <cstdint>

constexpr int32_t kBulletsPerMagazine = 30;
constexpr uint32_t kNoShootingMs = 500;   // the click that starts a game fires nothing
constexpr uint32_t kSecondPumpMs = 800;   // the blast goes once more than this has passed since the press
constexpr int32_t kPickupShootableAge = 20;
constexpr int32_t kTargetSize = 32;       // every target's box
// The machine gun's shot: a box at this offset from the aim point.
constexpr int32_t kGunShotX = 10, kGunShotY = 9, kGunShotW = 12, kGunShotH = 13;
// The shotgun's blast: a square reaching this far up and left of its point.
constexpr int32_t kBlastReach = 84, kBlastSize = 250;

void UpdateAmmo();
void UpdateWeapons();
void FireMachineGun();
void FireShotgun(int32_t x, int32_t y);
int32_t BoxesOverlap(int32_t x1, int32_t y1, int32_t w1, int32_t h1,
                     int32_t x2, int32_t y2, int32_t w2, int32_t h2);
