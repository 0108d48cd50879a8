/*
 * Plays short sprite animations that run once and then free their record. InitEffectPool must run
 * first, since it fills in the picture rectangles and timing that spawning leaves alone.
 * SpawnEffect then claims a free record, UpdateEffectPool ages it and DrawEffectPool shows it. A
 * pool is recognised by its address throughout, so pools are passed by reference or pointer, and a
 * copy would match no template, sound or special case.
 */
#include "game/effects.h"

#include "audio/sound_catalogue.h"
#include "core/random.h"
#include "game/particles.h"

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

namespace {

// Where a pool's pictures lie on the sprite sheet: one row of square cells,
// picture k at left = firstLeft + step * k.
struct EffectTemplate {
    const EffectPool* pool;
    // At most 8, the size of AnimSprite::frames.
    int32_t pictures;
    int32_t ticksPerFrame;
    int32_t rowTop;
    int32_t firstLeft;
    int32_t cellSize;  // also the drawn size
    // One more than cellSize in each row below, which leaves a one-pixel gap between cells.
    int32_t step;
};

// Pictures times ticksPerFrame gives an effect's life in updates: 8 * 4 = 32 for
// FallingChuteEffect, 8 * 6 = 48 for LandingEffect.
const EffectTemplate kTemplates[kEffectPoolCount] = {
    // pool, pictures, ticksPerFrame, rowTop, firstLeft, cellSize, step
    {&FallingChuteEffect, 8, 4, 298, 298, 32, 33},
    {&ShreddedChuteEffect, 8, 6, 265, 298, 32, 33},
    {&BunnyDeathEffect, 8, 6, 133, 1, 32, 33},
    {&ShotgunBlastEffect, 5, 5, 331, 1, 126, 127},
    {&PuffEffect, 5, 5, 298, 1, 32, 33},
    {&BulletImpactEffect, 4, 6, 199, 166, 32, 33},
    {&CrateBurstEffect, 4, 6, 199, 1, 32, 33},
    {&HitMarkerEffect, 1, 5, 232, 199, 32, 33},
    {&SplatEffect, 8, 6, 265, 1, 32, 33},
    {&LandingEffect, 8, 6, 100, 1, 32, 33},
    {&ShotgunKillEffect, 8, 6, 166, 1, 32, 33},
};

const EffectTemplate* TemplateOf(const EffectPool& pool) {
    for (const EffectTemplate& t : kTemplates)
        if (t.pool == &pool) return &t;
    return nullptr;
}

// Repeats the table's cellSize, so a change to a cell size there must be made here too.
int32_t DrawnSize(const EffectPool& pool) { return &pool == &ShotgunBlastEffect ? 126 : 32; }

// The sound an effect starts with; played before a free record is looked for,
// so it is heard even when the pool is full.
void PlaySpawnSound(const EffectPool& pool) {
    // A pool without a branch here starts silently; the sounds for a landing come from BunnyLanded
    // instead.
    if (&pool == &BunnyDeathEffect) {
        PlayRandomSound(bunnyDeathSounds, 6);
    } else if (&pool == &ShotgunBlastEffect) {
        PlayIfIdle(shotgunBlastSound);
    } else if (&pool == &BulletImpactEffect) {
        PlaySoundEffect(machineGunShotSound, 0);  // every shot restarts it
    } else if (&pool == &CrateBurstEffect) {
        PlayIfIdle(crateBurstSound);
    } else if (&pool == &SplatEffect) {
        PlayIfIdle(splatSound);
    } else if (&pool == &ShotgunKillEffect) {
        PlayIfIdle(shotgunKillSound);
        if (Rand() % 8 == 0) PlayIfIdle(shotgunKillExtraSound);
    }
}

}  // namespace

void InitEffectPool(EffectPool& pool) {
    const EffectTemplate* t = TemplateOf(pool);
    if (!t) return;
    AnimSprite& first = pool.records[0];
    // Also clears active, so initialising a pool again ends the effects running in it.
    first = AnimSprite{};
    first.lastFrame = t->pictures - 1;
    first.ticksPerFrame = t->ticksPerFrame;
    for (int32_t k = 0; k < t->pictures; ++k) {
        int32_t left = t->firstLeft + t->step * k;
        // For PuffEffect, picture 2 has left = 1 + 33 * 2 = 67, giving the rectangle {298, 67,
        // 330, 99}.
        first.frames[k] = FrameRect{t->rowTop, left, t->rowTop + t->cellSize, left + t->cellSize};
    }
    // The records differ only in their running state, so the finished first one serves as the
    // pattern for the rest.
    for (int32_t i = 1; i < pool.slotCount; ++i) pool.records[i] = first;
}

void SpawnEffect(EffectPool& pool, int32_t x, int32_t y, int32_t fall) {
    PlaySpawnSound(pool);

    AnimSprite* r = nullptr;
    for (int32_t i = 0; i < pool.slotCount; ++i) {
        if (pool.records[i].active == 0) {
            r = &pool.records[i];
            break;
        }
    }
    // A full pool drops the new effect rather than cutting off a running one, and its particle
    // burst is dropped with it.
    if (!r) return;

    if (&pool == &ShotgunBlastEffect) {
        // Centres the 126-pixel blast on the middle of a 32-pixel sprite at x, y.
        r->x = x - 47;
        r->y = y - 47;
    } else {
        r->x = x;
        r->y = y;
    }
    // A finished record keeps its last picture index, so without this rewind a reused one would
    // show only its final picture.
    r->frame = 0;
    r->tickCount = 0;
    r->active = 1;
    // Only the crate burst takes its speed from the caller; UpdateCrate passes 0, so a burst on
    // the ground stays put. The other falling pools ignore the argument and use 2.
    if (&pool == &CrateBurstEffect)
        r->fallSpeed = fall;
    else if (pool.falls)
        r->fallSpeed = 2;

    // The offset of 16 starts the 40 particles around the middle of the 32-pixel sprite.
    if (&pool == &BunnyDeathEffect || &pool == &SplatEffect)
        SpawnParticleBurst(r->x + 16, r->y + 16, 1, 1, 40);
}

void UpdateEffectPool(EffectPool& pool) {
    for (int32_t i = 0; i < pool.slotCount; ++i) {
        AnimSprite& r = pool.records[i];
        if (r.active != 1) continue;
        // The floor is tested before the move, so a fall at speed 2 from an odd height passes it
        // by one: 441 becomes 443 and stops there.
        if (pool.falls && r.y < effectFloor) r.y += r.fallSpeed;
        r.tickCount += 1;
        if (r.tickCount >= r.ticksPerFrame) {
            // Tested once the last picture has had its full ticksPerFrame updates, so it is shown
            // as long as the others.
            if (r.frame == r.lastFrame) {
                r.active = 0;
                // The puff goes into a different pool, so this loop's records are untouched.
                // PuffEffect is updated later in the same frame, which makes the puff follow
                // without a gap.
                if (&pool == &LandingEffect) SpawnEffect(PuffEffect, r.x, r.y);
            } else {
                r.frame += 1;
            }
            r.tickCount = 0;
        }
    }
}

void DrawEffectPool(EffectPool& pool) {
    int32_t size = DrawnSize(pool);
    for (int32_t i = 0; i < pool.slotCount; ++i) {
        const AnimSprite& r = pool.records[i];
        if (r.active != 1) continue;
        SetBlitSource(r.frames[r.frame]);
        blitDest = ScreenRect{r.x, r.y, r.x + size, r.y + size};
        BlitSprite();
    }
}
