#include "game/effects.h"

EffectPool FallingChuteEffect{"FallingChuteEffect", 10, true, {}};
EffectPool ShreddedChuteEffect{"ShreddedChuteEffect", 10, true, {}};
EffectPool BunnyDeathEffect{"BunnyDeathEffect", 10, true, {}};
EffectPool ShotgunBlastEffect{"ShotgunBlastEffect", 10, false, {}};
EffectPool PuffEffect{"PuffEffect", 10, false, {}};
EffectPool BulletImpactEffect{"BulletImpactEffect", 10, false, {}};
EffectPool CrateBurstEffect{"CrateBurstEffect", 3, true, {}};
EffectPool HitMarkerEffect{"HitMarkerEffect", 10, false, {}};
EffectPool SplatEffect{"SplatEffect", 10, false, {}};
EffectPool LandingEffect{"LandingEffect", 10, false, {}};
EffectPool ShotgunKillEffect{"ShotgunKillEffect", 10, true, {}};

EffectPool* const allEffectPools[kEffectPoolCount] = {
    &FallingChuteEffect, &ShreddedChuteEffect, &BunnyDeathEffect, &ShotgunBlastEffect,
    &PuffEffect,         &BulletImpactEffect,  &CrateBurstEffect, &HitMarkerEffect,
    &SplatEffect,        &LandingEffect,       &ShotgunKillEffect};

void InitEffectPool(EffectPool&) {}
void UpdateEffectPool(EffectPool&) {}
void DrawEffectPool(EffectPool&) {}
void SpawnEffect(EffectPool&, int32_t, int32_t, int32_t) {}
