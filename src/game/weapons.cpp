#include "game/weapons.h"

void UpdateAmmo() {}
void UpdateWeapons() {}
void FireMachineGun() {}
void FireShotgun(int32_t, int32_t) {}
int32_t BoxesOverlap(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
