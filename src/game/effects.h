// The eleven pools of play-once effect animations.
#pragma once
#include <cstdint>

#include "graphics/display.h"

// One animated effect. All pools share this record; `fallSpeed` is used only
// by the pools that fall.
struct AnimSprite {
    int32_t active;
    int32_t x, y;
    int32_t tickCount;
    int32_t lastFrame;
    int32_t frame;
    int32_t fallSpeed;
    int32_t ticksPerFrame;
    FrameRect frames[8];
};

constexpr int kMaxEffectSlots = 10;

struct EffectPool {
    const char* name;
    int32_t slotCount;
    bool falls;  // has a fallSpeed and drifts down to effectFloor
    AnimSprite records[kMaxEffectSlots];
};

constexpr int32_t effectFloor = 442;

extern EffectPool FallingChuteEffect, ShreddedChuteEffect, BunnyDeathEffect, ShotgunBlastEffect,
    PuffEffect, BulletImpactEffect, CrateBurstEffect, HitMarkerEffect, SplatEffect, LandingEffect,
    ShotgunKillEffect;

// The pools in the order the dump lists them.
constexpr int kEffectPoolCount = 11;
extern EffectPool* const allEffectPools[kEffectPoolCount];

void InitEffectPool(EffectPool& pool);
void UpdateEffectPool(EffectPool& pool);
void DrawEffectPool(EffectPool& pool);
void SpawnEffect(EffectPool& pool, int32_t x, int32_t y, int32_t fall = 0);
