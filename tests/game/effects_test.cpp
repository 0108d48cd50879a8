/*
 * Fills the game's effect pools, steps them update by update and compares positions, pictures,
 * sounds and particles with fixed numbers. The table of pools gives size, lifetime and first and
 * last picture, and two tests run through it for the rules the pools share. The other tests take
 * up what differs between pools: bursts of particles, falling, the puff after a landing and the
 * centred shotgun blast. The pools, particles, sound counters and generator are globals of the
 * game, so a test that needs an empty pool or a known count resets or reads them first.
 */
#include <gtest/gtest.h>

#include "audio/sound_catalogue.h"
#include "game/effects.h"
#include "in_process_game.h"

namespace {

class EffectsTest : public InProcessGame {};

// A FrameRect lists top, left, bottom, right, unlike a Windows RECT, which starts with left.
// updatesToFree is the number of pictures times the updates each one is shown.
struct PoolCase {
    EffectPool* pool;
    int32_t slots;
    int32_t updatesToFree;
    FrameRect first, last;
};

// Apart from the shotgun blast the pictures are 32 pixels square and lie 33 apart in a row. For
// the puff, left runs from 1 to 133, which is 4 steps and so 5 pictures; 25 updates give each
// picture 5. The blast's pictures are 126 wide and 127 apart.
const PoolCase kPools[] = {
    {&FallingChuteEffect, 10, 32, {298, 298, 330, 330}, {298, 529, 330, 561}},
    {&ShreddedChuteEffect, 10, 48, {265, 298, 297, 330}, {265, 529, 297, 561}},
    {&BunnyDeathEffect, 10, 48, {133, 1, 165, 33}, {133, 232, 165, 264}},
    {&ShotgunBlastEffect, 10, 25, {331, 1, 457, 127}, {331, 509, 457, 635}},
    {&PuffEffect, 10, 25, {298, 1, 330, 33}, {298, 133, 330, 165}},
    {&BulletImpactEffect, 10, 24, {199, 166, 231, 198}, {199, 265, 231, 297}},
    {&CrateBurstEffect, 3, 24, {199, 1, 231, 33}, {199, 100, 231, 132}},
    {&HitMarkerEffect, 10, 5, {232, 199, 264, 231}, {232, 199, 264, 231}},
    {&SplatEffect, 10, 48, {265, 1, 297, 33}, {265, 232, 297, 264}},
    {&LandingEffect, 10, 48, {100, 1, 132, 33}, {100, 232, 132, 264}},
    {&ShotgunKillEffect, 10, 48, {166, 1, 198, 33}, {166, 232, 198, 264}},
};

bool Same(const FrameRect& a, const FrameRect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace

TEST_F(EffectsTest, EveryRecordCarriesThePoolFrameTable) {
    for (const PoolCase& c : kPools) {
        const EffectPool& pool = *c.pool;
        ASSERT_EQ(pool.slotCount, c.slots) << pool.name;
        for (int32_t i = 0; i < pool.slotCount; ++i) {
            const AnimSprite& r = pool.records[i];
            // The picture table is already in place while a record is inactive, so spawning need
            // not supply it.
            EXPECT_EQ(r.active, 0);
            EXPECT_TRUE(Same(r.frames[0], c.first)) << pool.name;
            EXPECT_TRUE(Same(r.frames[r.lastFrame], c.last)) << pool.name;
            EXPECT_EQ((r.lastFrame + 1) * r.ticksPerFrame, c.updatesToFree) << pool.name;
        }
    }
}

TEST_F(EffectsTest, PoolsFillUpAndFreeEachRecordAfterItsLastPicture) {
    for (const PoolCase& c : kPools) {
        EffectPool& pool = *c.pool;
        if (&pool == &LandingEffect) continue;  // its end spawns a puff; tested below
        // One spawn more than there are slots: the surplus one is dropped and does not replace a
        // running effect.
        for (int32_t i = 0; i < c.slots + 1; ++i) SpawnEffect(pool, 100 + i, 50, 0);
        EXPECT_EQ(CountActive(pool), c.slots) << pool.name;
        // The blast picture is 126 wide and the sprite aimed at 32, so it starts (126 - 32) / 2 =
        // 47 pixels further left.
        for (int32_t i = 0; i < c.slots; ++i) EXPECT_EQ(pool.records[i].x, 100 + i - (&pool == &ShotgunBlastEffect ? 47 : 0));
        // Starting at 1 makes this one update fewer than the lifetime, which leaves every record
        // on its last picture. The single update after the checks frees them.
        for (int32_t n = 1; n < c.updatesToFree; ++n) UpdateEffectPool(pool);
        EXPECT_EQ(CountActive(pool), c.slots) << pool.name;
        EXPECT_EQ(pool.records[0].frame, pool.records[0].lastFrame) << pool.name;
        UpdateEffectPool(pool);
        EXPECT_EQ(CountActive(pool), 0) << pool.name;
        for (int32_t i = 0; i < c.slots; ++i) {
            EXPECT_EQ(pool.records[i].tickCount, 0);
        }
        // A freed slot is taken again first.
        SpawnEffect(pool, 7, 8, 0);
        EXPECT_EQ(pool.records[0].active, 1);
        EXPECT_EQ(pool.records[0].frame, 0);
        EXPECT_EQ(CountActive(pool), 1);
    }
}

TEST_F(EffectsTest, FullPoolStillPlaysItsSoundButStartsNoBurst) {
    // The sound numbers serve as indexes into soundStarts below, so a negative one has to stop the
    // test here.
    ASSERT_GE(machineGunShotSound, 0);
    ASSERT_GE(crateBurstSound, 0);
    for (int i = 0; i < 10; ++i) SpawnEffect(BulletImpactEffect, 10, 10);
    uint32_t shots = soundStarts[machineGunShotSound];
    SpawnEffect(BulletImpactEffect, 10, 10);
    EXPECT_EQ(soundStarts[machineGunShotSound], shots + 1);

    for (int i = 0; i < 10; ++i) SpawnEffect(BunnyDeathEffect, 200, 200);
    // Six bursts fill 240 particles, the seventh gets the last 16 and the other three get none.
    EXPECT_EQ(CountParticles(), 256);  // ten bursts of 40, cut at the pool's end
    // With the particles cleared there is room for a burst again, so only the full effect pool can
    // hold it back.
    InitParticles();
    uint32_t before = randomState;
    SpawnEffect(BunnyDeathEffect, 200, 200);
    uint32_t after = randomState;
    EXPECT_EQ(CountParticles(), 0);
    // Just the death sound's one draw.
    SeedRandom(before);
    // Going back to the old state and drawing once must give the state after the spawn; a burst
    // that drew random numbers would have moved the generator further.
    Rand();
    EXPECT_EQ(after, randomState);

    for (int i = 0; i < 3; ++i) SpawnEffect(CrateBurstEffect, 10, 10, 2);
    StopSoundEffect(crateBurstSound);  // idle again
    uint32_t bursts = soundStarts[crateBurstSound];
    SpawnEffect(CrateBurstEffect, 10, 10, 2);
    EXPECT_EQ(CountActive(CrateBurstEffect), 3);
    EXPECT_EQ(soundStarts[crateBurstSound], bursts + 1);
}

TEST_F(EffectsTest, DeathAndSplatStartABurstAtTheCentreOfTheirPicture) {
    for (EffectPool* pool : {&BunnyDeathEffect, &SplatEffect}) {
        // Clearing first puts the new burst into particles 0 to 39, which the loop below relies
        // on.
        InitParticles();
        SpawnEffect(*pool, 200, 100);
        EXPECT_EQ(CountParticles(), 40) << pool->name;
        for (int i = 0; i < 40; ++i) {
            // The centre of a 32-pixel picture at (200, 100) is (216, 116), and the particles
            // start within 4 pixels of it on either axis.
            EXPECT_GE(particles[i].x, 212.0f);
            EXPECT_LE(particles[i].x, 220.0f);
            EXPECT_GE(particles[i].y, 112.0f);
            EXPECT_LE(particles[i].y, 120.0f);
        }
    }
    InitParticles();
    SpawnEffect(ShotgunKillEffect, 200, 100);
    SpawnEffect(PuffEffect, 200, 100);
    EXPECT_EQ(CountParticles(), 0);
}

TEST_F(EffectsTest, FallingEffectsStopJustBelowTheFloor) {
    // The chute and the shotgun kill fall 2 pixels an update although they are spawned with 0; the
    // crate burst uses the speed it is given. The floor is tested before a step, not after it, so
    // the stopping place depends on the speed: 440 + 5 = 445 stays there, and 441 + 2 = 443
    // likewise.
    struct Case {
        EffectPool* pool;
        int32_t y, fall;
        int32_t yAfterOne, yAfterMany;
    } cases[] = {
        {&FallingChuteEffect, 441, 0, 443, 443},
        {&BunnyDeathEffect, 500, 0, 500, 500},
        {&ShotgunKillEffect, 100, 0, 102, 100 + 2 * 20},
        {&CrateBurstEffect, 300, 0, 300, 300},
        {&CrateBurstEffect, 300, 2, 302, 340},
        {&CrateBurstEffect, 440, 5, 445, 445},
        {&SplatEffect, 100, 0, 100, 100},  // does not fall
    };
    for (const Case& c : cases) {
        // An emptied pool makes the spawn take record 0, the one checked below.
        InitEffectPool(*c.pool);
        SpawnEffect(*c.pool, 50, c.y, c.fall);
        UpdateEffectPool(*c.pool);
        EXPECT_EQ(c.pool->records[0].y, c.yAfterOne) << c.pool->name << " " << c.y;
        // Nineteen more updates make 20, short of the 24 after which the crate burst, the
        // shortest-lived of these, is freed.
        for (int n = 1; n < 20; ++n) UpdateEffectPool(*c.pool);
        EXPECT_EQ(c.pool->records[0].y, c.yAfterMany) << c.pool->name << " " << c.y;
        EXPECT_EQ(c.pool->records[0].active, 1);
    }
}

TEST_F(EffectsTest, LandingEffectEndsInAPuffAtItsPlace) {
    SpawnEffect(LandingEffect, 50, 60);
    // The effect lasts 48 updates. The puff must not come before the one that frees the record.
    for (int n = 0; n < 47; ++n) UpdateEffectPool(LandingEffect);
    EXPECT_EQ(CountActive(PuffEffect), 0);
    UpdateEffectPool(LandingEffect);
    EXPECT_EQ(LandingEffect.records[0].active, 0);
    ASSERT_EQ(PuffEffect.records[0].active, 1);
    EXPECT_EQ(PuffEffect.records[0].x, 50);
    EXPECT_EQ(PuffEffect.records[0].y, 60);
    EXPECT_EQ(PuffEffect.records[0].frame, 0);

    // With the puff pool full the landing just ends.
    for (int i = 0; i < 10; ++i) SpawnEffect(PuffEffect, 1, 1);
    SpawnEffect(LandingEffect, 70, 80);
    for (int n = 0; n < 48; ++n) UpdateEffectPool(LandingEffect);
    EXPECT_EQ(CountActive(LandingEffect), 0);
    // The puff of this second landing finds no free slot and is dropped.
    EXPECT_EQ(CountActive(PuffEffect), 10);
}

TEST_F(EffectsTest, ShotgunBlastIsDrawnCentredOnTheAimedSprite) {
    SpawnEffect(ShotgunBlastEffect, 100, 200);
    DrawEffectPool(ShotgunBlastEffect);
    // 100 - 47 = 53 and 200 - 47 = 153. With 126 pixels each way the blast ends at 179 and 279, so
    // its centre (116, 216) is that of a 32-pixel sprite at (100, 200).
    EXPECT_EQ(blitDest.left, 53);
    EXPECT_EQ(blitDest.top, 153);
    EXPECT_EQ(blitDest.right, 179);
    EXPECT_EQ(blitDest.bottom, 279);
    EXPECT_EQ(blitSource.left, 1);
    EXPECT_EQ(blitSource.top, 331);
    EXPECT_EQ(blitSource.right, 127);
    EXPECT_EQ(blitSource.bottom, 457);

    SpawnEffect(HitMarkerEffect, 10, 20);
    DrawEffectPool(HitMarkerEffect);
    EXPECT_EQ(blitDest.right, 42);
    EXPECT_EQ(blitDest.bottom, 52);
}

TEST_F(EffectsTest, DrawnPictureFollowsTheFrame) {
    SpawnEffect(PuffEffect, 300, 300);
    // Each puff picture lasts 5 updates, so 11 updates are two whole pictures and one update of
    // the third.
    for (int n = 0; n < 11; ++n) UpdateEffectPool(PuffEffect);  // picture 2
    ASSERT_EQ(PuffEffect.records[0].frame, 2);
    DrawEffectPool(PuffEffect);
    EXPECT_EQ(blitSource.left, 1 + 33 * 2);
    EXPECT_EQ(blitSource.top, 298);
}
