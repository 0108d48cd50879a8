// The two weapons, the ammunition housekeeping and the overlap test.
#include <vector>

#include "game_world.h"
#include "headless_run.h"

namespace {

// A 32-pixel target at x, y against the machine gun's box at aim point ax, ay.
int32_t GunHits(int32_t ax, int32_t ay, int32_t x, int32_t y) {
    return BoxesOverlap(ax + 10, ay + 9, 12, 13, x, y, 32, 32);
}

// A 32-pixel target at x, y against a blast recorded at px, py.
int32_t BlastHits(int32_t px, int32_t py, int32_t x, int32_t y) {
    return BoxesOverlap(px - 84, py - 84, 250, 250, x, y, 32, 32);
}

struct RangeCase {
    const char* what;
    int32_t (*test)(int32_t, int32_t, int32_t, int32_t);
    int32_t px, py;
    int32_t xLow, xHigh, yLow, yHigh;  // the inclusive ranges that hit
};

TEST(BoxesOverlap, HitRangesOfBothWeapons) {
    const RangeCase cases[] = {
        {"machine gun", GunHits, 300, 200, 300 - 13, 300 + 19, 200 - 14, 200 + 18},
        {"machine gun at the corner", GunHits, 0, 0, -13, 19, -14, 18},
        {"machine gun at the far corner", GunHits, 608, 455, 608 - 13, 608 + 19, 455 - 14, 455 + 18},
        {"shotgun", BlastHits, 300, 200, 300 - 107, 300 + 103, 200 - 107, 200 + 103},
        {"shotgun at 84", BlastHits, 84, 84, 84 - 107, 84 + 103, 84 - 107, 84 + 103},
        {"shotgun clamped at the corner", BlastHits, 40, 20, -23, 187, -23, 187},
        {"shotgun clamped at 0", BlastHits, 0, 0, -23, 187, -23, 187},
        {"shotgun clamped in x only", BlastHits, 83, 300, -23, 187, 300 - 107, 300 + 103},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t midX = (c.xLow + c.xHigh) / 2, midY = (c.yLow + c.yHigh) / 2;
        EXPECT_EQ(c.test(c.px, c.py, c.xLow, midY), 1);
        EXPECT_EQ(c.test(c.px, c.py, c.xHigh, midY), 1);
        EXPECT_EQ(c.test(c.px, c.py, c.xLow - 1, midY), 0);
        EXPECT_EQ(c.test(c.px, c.py, c.xHigh + 1, midY), 0);
        EXPECT_EQ(c.test(c.px, c.py, midX, c.yLow), 1);
        EXPECT_EQ(c.test(c.px, c.py, midX, c.yHigh), 1);
        EXPECT_EQ(c.test(c.px, c.py, midX, c.yLow - 1), 0);
        EXPECT_EQ(c.test(c.px, c.py, midX, c.yHigh + 1), 0);
        // Both corners at once.
        EXPECT_EQ(c.test(c.px, c.py, c.xLow, c.yLow), 1);
        EXPECT_EQ(c.test(c.px, c.py, c.xHigh, c.yHigh), 1);
        EXPECT_EQ(c.test(c.px, c.py, c.xHigh + 1, c.yHigh + 1), 0);
    }
}

TEST(BoxesOverlap, OnlyTheFirstBoxIsClampedAndEdgesDoNotCount) {
    // The same two boxes, swapped: only a negative first box moves.
    EXPECT_EQ(BoxesOverlap(-40, 0, 32, 32, -40, 0, 32, 32), 0);
    EXPECT_EQ(BoxesOverlap(0, 0, 32, 32, -40, 0, 32, 32), 0);
    EXPECT_EQ(BoxesOverlap(-40, 0, 32, 32, 0, 0, 32, 32), 1);
    // Cut boxes of 24 that touch at an edge do not overlap; one pixel more does.
    EXPECT_EQ(BoxesOverlap(0, 0, 32, 32, 24, 0, 32, 32), 0);
    EXPECT_EQ(BoxesOverlap(0, 0, 32, 32, 23, 0, 32, 32), 1);
    EXPECT_EQ(BoxesOverlap(0, 0, 32, 32, 0, 24, 32, 32), 0);
    // Sizes that are not multiples of 8: k(13) = 6 - 1 = 5, k(7) = 3 - 0 = 3.
    EXPECT_EQ(BoxesOverlap(0, 0, 7, 13, 7, 0, 7, 13), 0);
    EXPECT_EQ(BoxesOverlap(0, 0, 7, 13, 5, 9, 7, 13), 1);
    EXPECT_EQ(BoxesOverlap(0, 0, 7, 13, 5, 10, 7, 13), 0);
    // Far-apart boxes do not wrap round.
    EXPECT_EQ(BoxesOverlap(2000000000, 0, 32, 32, -2000000000, 0, 32, 32), 0);
}

using Weapons = GameWorld;

// Frames (counted from 1) in which the machine gun fired, with the button held.
std::vector<int> FramesWithShots(int frames) {
    std::vector<int> shots;
    for (int f = 1; f <= frames; ++f) {
        int32_t before = progress.shotsFired;
        UpdateAmmo();
        UpdateWeapons();
        if (progress.shotsFired != before) shots.push_back(f);
    }
    return shots;
}

TEST_F(Weapons, MachineGunCadenceAndReloadPause) {
    Hold(0, true);
    Aim(300, 300);
    std::vector<int> shots = FramesWithShots(240);
    ASSERT_GE(shots.size(), 33u);
    EXPECT_EQ(shots[0], 6);
    for (size_t i = 1; i < 30; ++i) EXPECT_EQ(shots[i] - shots[i - 1], 6) << "shot " << i;
    // The 31st shot waits out the reload: 21 frames instead of 6.
    EXPECT_EQ(shots[30] - shots[29], 21);
    EXPECT_EQ(shots[31] - shots[30], 6);
    EXPECT_EQ(progress.magazines, 4);
    EXPECT_EQ(progress.shotsFired, static_cast<int32_t>(shots.size()));
    EXPECT_EQ(progress.bullets, 30 - static_cast<int32_t>(shots.size() - 30));
    EXPECT_EQ(Starts(reloadSound), 1u);
    // Every shot restarts the gunshot, playing or not.
    EXPECT_EQ(Starts(machineGunShotSound), shots.size());
}

TEST_F(Weapons, ReloadUsesAMagazineAndDelaysTheNextArming) {
    progress.bullets = 0;
    progress.magazines = 1;
    progress.machineGunReady = 0;
    UpdateAmmo();
    EXPECT_EQ(progress.bullets, 30);
    EXPECT_EQ(progress.magazines, 0);
    EXPECT_EQ(progress.machineGunTimer, -15);
    EXPECT_EQ(Starts(reloadSound), 1u);
}

TEST_F(Weapons, FreeBulletEveryFiftyOneFramesWhenAllIsSpent) {
    progress.bullets = 0;
    progress.magazines = 0;
    progress.trickleTimer = 0;
    Hold(0, true);
    Aim(300, 300);
    std::vector<int> shots = FramesWithShots(160);
    EXPECT_EQ(shots, (std::vector<int>{51, 102, 153}));
    EXPECT_EQ(progress.bullets, 0);
}

TEST_F(Weapons, FreeBulletComesAtOnceWhenTheTimerHasRunLong) {
    progress.bullets = 1;
    progress.magazines = 0;
    progress.trickleTimer = 200;  // it also runs while bullets remain
    ShootAt(300, 300);
    EXPECT_EQ(progress.bullets, 0);
    UpdateAmmo();
    EXPECT_EQ(progress.bullets, 1);
    EXPECT_EQ(progress.trickleTimer, 0);
}

TEST_F(Weapons, NoShootingDuringTheFirst500Ms) {
    struct Case {
        uint32_t sinceStart;
        bool fires;
    } cases[] = {{0, false}, {499, false}, {500, true}, {501, true}, {0xFFFFFF00u, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sinceStart);
        progress.gameStartTime = kNow - c.sinceStart;
        progress.machineGunReady = 1;
        progress.shotsFired = 0;
        progress.shotgunPumping = 0;
        Hold(0, true);
        Hold(1, true);
        UpdateWeapons();
        EXPECT_EQ(progress.shotsFired, c.fires ? 1 : 0);
        EXPECT_EQ(progress.shotgunPumping, c.fires ? 1 : 0);
    }
    // Across the wrap of the tick count, 100 ms in is still too early.
    progress.gameStartTime = 0xFFFFFFC0u;
    session::OverrideVirtualTick(36);
    progress.machineGunReady = 1;
    progress.shotsFired = 0;
    UpdateWeapons();
    EXPECT_EQ(progress.shotsFired, 0);
}

TEST_F(Weapons, OneShotKillsTwoOverlappingBunnies) {
    PlaceBunny(0, 300, 200);
    PlaceBunny(3, 305, 204);
    PlaceBunny(5, 400, 200);  // out of reach
    ShootAt(290, 195);
    EXPECT_EQ(progress.shotsFired, 1);
    EXPECT_EQ(progress.bullets, 29);
    EXPECT_EQ(progress.hits, 2);
    EXPECT_EQ(progress.bodyCount, 2);
    EXPECT_EQ(progress.killsSinceCrate, 2);
    EXPECT_EQ(bunnies[0].active + bunnies[3].active, 0);
    EXPECT_EQ(parachutes[1].active + parachutes[4].active, 0);
    EXPECT_EQ(bunnies[5].active, 1);
    EXPECT_EQ(parachutes[6].active, 1);
    EXPECT_EQ(ActiveAt(BulletImpactEffect), (Spots{{290, 195}}));
    EXPECT_EQ(ActiveAt(HitMarkerEffect), (Spots{{290, 195}, {290, 195}}));
    EXPECT_EQ(ActiveAt(BunnyDeathEffect), (Spots{{300, 200}, {305, 204}}));
    // Both still hung from their parachutes, which fall away.
    EXPECT_EQ(ActiveAt(FallingChuteEffect), (Spots{{300, 169}, {305, 173}}));
}

TEST_F(Weapons, ParachuteShotAwayThenASecondShotFindsNone) {
    PlaceBunny(2, 300, 300);  // parachute at 269
    bunnies[2].tickCount = 6;
    bunnies[2].frame = 5;
    uint32_t before = randomState;
    ShootAt(290, 260);
    EXPECT_EQ(progress.hits, 1);
    EXPECT_EQ(progress.bodyCount, 0);
    EXPECT_EQ(parachutes[3].active, 0);
    const Bunny& b = bunnies[2];
    EXPECT_EQ(b.active, 1);
    EXPECT_EQ(b.animSet, 1);
    EXPECT_EQ(b.fallSpeed, 2);
    EXPECT_EQ(b.lastFrame, 3);
    EXPECT_EQ(b.ticksPerFrame, 5);
    EXPECT_EQ(b.frame, 0);
    EXPECT_EQ(b.tickCount, 6);  // kept: its first free-fall picture may be short
    EXPECT_EQ(ActiveAt(FallingChuteEffect), (Spots{{300, 269}}));
    EXPECT_EQ(ActiveAt(HitMarkerEffect), (Spots{{290, 260}}));
    EXPECT_EQ(DrawsSince(before), 1);  // the parachute sound

    ShootAt(290, 260);
    EXPECT_EQ(progress.shotsFired, 2);
    EXPECT_EQ(progress.hits, 1);
    EXPECT_EQ(CountActive(HitMarkerEffect), 1);
    EXPECT_EQ(CountActive(FallingChuteEffect), 1);
    EXPECT_EQ(DrawsSince(before), 1);

    // Its next update shows the first free-fall picture for no time at all.
    UpdateBunnies();
    EXPECT_EQ(bunnies[2].y, 302);
    EXPECT_EQ(bunnies[2].frame, 1);
}

TEST_F(Weapons, MachineGunOnTheCrateReleasesAPickupItCannotHitYet) {
    PlaceCrate(300, 200);
    uint32_t before = randomState;
    ShootAt(290, 195);
    EXPECT_EQ(crate.active, 0);
    EXPECT_EQ(parachutes[0].active, 0);
    EXPECT_EQ(pickup.active, 1);
    EXPECT_EQ(pickup.x, 300);
    EXPECT_EQ(pickup.y, 200);
    EXPECT_EQ(progress.pickupAge, 0);
    EXPECT_EQ(progress.hits, 1);
    EXPECT_EQ(ActiveAt(CrateBurstEffect), (Spots{{300, 200}}));
    EXPECT_EQ(CrateBurstEffect.records[0].fallSpeed, 2);
    EXPECT_EQ(ActiveAt(FallingChuteEffect), (Spots{{300, 168}}));
    EXPECT_EQ(CountActive(HitMarkerEffect), 1);
    EXPECT_EQ(DrawsSince(before), 1);  // the pickup's kind
}

TEST_F(Weapons, MachineGunOnTheCrateParachuteDropsTheCrate) {
    PlaceCrate(300, 300);  // parachute at 268
    ShootAt(290, 260);
    EXPECT_EQ(crate.active, 1);
    EXPECT_EQ(crate.fallSpeed, 2);
    EXPECT_EQ(parachutes[0].active, 0);
    EXPECT_EQ(progress.hits, 1);
    EXPECT_EQ(ActiveAt(FallingChuteEffect), (Spots{{300, 268}}));
    // A crate without its parachute breaks with no falling parachute.
    ShootAt(290, 295);
    EXPECT_EQ(crate.active, 0);
    EXPECT_EQ(CountActive(FallingChuteEffect), 1);
    EXPECT_EQ(progress.hits, 2);
}

TEST_F(Weapons, MachineGunCollectsThePickupFromAge20) {
    struct Case {
        int32_t kind, age;
        bool collected;
        int32_t magazines, shells;
    } cases[] = {
        {1, 19, false, 5, 5}, {1, 20, true, 6, 5}, {0, 20, true, 5, 6}, {0, 30, true, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " age " << c.age);
        progress.magazines = 5;
        progress.shells = 5;
        progress.hits = 0;
        StopSoundEffect(pickupCollectedSound);  // idle, so that a collection starts it
        const uint32_t soundBefore = Starts(pickupCollectedSound);
        PlacePickup(300, 200, c.kind, c.age);
        ShootAt(290, 195);
        EXPECT_EQ(pickup.active, c.collected ? 0 : 1);
        EXPECT_EQ(progress.magazines, c.magazines);
        EXPECT_EQ(progress.shells, c.shells);
        EXPECT_EQ(progress.hits, c.collected ? 1 : 0);
        EXPECT_EQ(Starts(pickupCollectedSound), soundBefore + (c.collected ? 1u : 0u));
        pickup.active = 0;
    }
}

TEST_F(Weapons, CapsAreAppliedByTheNextHousekeeping) {
    progress.magazines = 99;
    PlacePickup(300, 200, 1, 25);
    ShootAt(290, 195);
    EXPECT_EQ(progress.magazines, 100);
    progress.shells = 120;
    progress.hits = 50001;
    progress.shotsFired = 60000;
    UpdateAmmo();
    EXPECT_EQ(progress.magazines, 99);
    EXPECT_EQ(progress.shells, 99);
    EXPECT_EQ(progress.hits, 50000);
    EXPECT_EQ(progress.shotsFired, 50000);
}

TEST_F(Weapons, CrateRollAfterTenKills) {
    // Odd first draw: no crate, the count starts over.
    progress.killsSinceCrate = 12;
    SeedWhere([](RandomReplay& r) { return r.Next() % 2 != 0; });
    uint32_t before = randomState;
    UpdateAmmo();
    EXPECT_EQ(DrawsSince(before), 1);
    EXPECT_EQ(crate.active, 0);
    EXPECT_EQ(progress.killsSinceCrate, 0);

    // Nine kills: no roll at all.
    progress.killsSinceCrate = 9;
    before = randomState;
    UpdateAmmo();
    EXPECT_EQ(DrawsSince(before), 0);

    // Even first draw: a crate at the second draw's x, above the screen.
    progress.killsSinceCrate = 10;
    int32_t x = 0;
    SeedWhere([&](RandomReplay& r) {
        if (r.Next() % 2 != 0) return false;
        x = r.Next() % 608;
        return true;
    });
    UpdateAmmo();
    EXPECT_EQ(crate.active, 1);
    EXPECT_EQ(crate.x, x);
    EXPECT_EQ(crate.y, -32);
    EXPECT_EQ(crate.fallSpeed, 1);
    EXPECT_EQ(parachutes[0].active, 1);
    EXPECT_EQ(parachutes[0].x, x);
    EXPECT_EQ(parachutes[0].y, -64);
    EXPECT_EQ(progress.killsSinceCrate, 0);
    EXPECT_EQ(Starts(crateDropSound), 1u);
}

TEST_F(Weapons, CrateRollLostWhileThePickupFalls) {
    PlacePickup(100, 100, 0, 5);
    progress.killsSinceCrate = 10;
    SeedWhere([](RandomReplay& r) { return r.Next() % 2 == 0; });
    uint32_t before = randomState;
    UpdateAmmo();
    EXPECT_EQ(DrawsSince(before), 2);  // the x is drawn all the same
    EXPECT_EQ(crate.active, 0);
    EXPECT_EQ(progress.killsSinceCrate, 0);
    EXPECT_EQ(Starts(crateDropSound), 0u);
}

// Presses the right button at kNow with the aim at 300, 200, then lets go and
// looks away; the sequence goes on by itself.
void PressShotgun() {
    progress.shotgunReady = 1;
    aimX = 300;
    aimY = 200;
    mouseState.rgbButtons[1] = 0x80;
    UpdateWeapons();
    mouseState.rgbButtons[1] = 0;
    aimX = 0;
    aimY = 0;
}

TEST_F(Weapons, ShotgunTimeline) {
    PlaceBunny(0, 300, 200);
    PlaceBunny(1, 0, 0);  // under the aim at the blast, far from the recorded point
    PressShotgun();
    EXPECT_EQ(progress.shotgunPumping, 1);
    EXPECT_EQ(progress.shotgunAimX, 300);
    EXPECT_EQ(progress.shotgunAimY, 200);
    EXPECT_EQ(progress.shotgunPressTime, kNow);
    EXPECT_EQ(Starts(shotgunPumpSound1), 1u);

    struct Step {
        uint32_t t;
        bool secondPump, blast;
    } steps[] = {{100, false, false}, {250, false, false}, {251, true, false},
                 {800, true, false},  {801, true, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.t);
        session::OverrideVirtualTick(kNow + s.t);
        UpdateWeapons();
        EXPECT_EQ(Starts(shotgunPumpSound2) > 0, s.secondPump);
        EXPECT_EQ(progress.shotgunPumping, s.blast ? 0 : 1);
        EXPECT_EQ(progress.shells, s.blast ? 4 : 5);
        EXPECT_EQ(CountActive(ShotgunBlastEffect), s.blast ? 1 : 0);
    }
    EXPECT_EQ(progress.shotgunPressTime, 0u);
    // The blast went to the recorded point.
    EXPECT_EQ(ActiveAt(ShotgunBlastEffect), (Spots{{300 - 47, 200 - 47}}));
    EXPECT_EQ(bunnies[0].active, 0);
    EXPECT_EQ(bunnies[1].active, 1);
    EXPECT_EQ(progress.shotgunReady, 0);
    EXPECT_EQ(progress.shotsFired, 0);
    EXPECT_EQ(progress.hits, 0);
}

TEST_F(Weapons, BlastLostWhenTheShotgunIsNotArmed) {
    PlaceBunny(0, 300, 200);
    PressShotgun();
    progress.shotgunReady = 0;
    progress.shotgunTimer = 0;
    session::OverrideVirtualTick(kNow + 900);
    uint32_t before = randomState;
    UpdateWeapons();
    EXPECT_EQ(progress.shotgunPumping, 0);
    EXPECT_EQ(progress.shells, 5);
    EXPECT_EQ(CountActive(ShotgunBlastEffect), 0);
    EXPECT_EQ(bunnies[0].active, 1);
    EXPECT_EQ(DrawsSince(before), 0);
    // The next press starts a new sequence.
    session::OverrideVirtualTick(kNow + 1000);
    mouseState.rgbButtons[1] = 0x80;
    UpdateWeapons();
    EXPECT_EQ(progress.shotgunPumping, 1);
    EXPECT_EQ(progress.shotgunPressTime, kNow + 1000);
}

TEST_F(Weapons, NoSequenceWithoutShells) {
    progress.shells = 0;
    Hold(1, true);
    UpdateWeapons();
    EXPECT_EQ(progress.shotgunPumping, 0);
}

TEST_F(Weapons, ShotgunBlastTargetsAndDraws) {
    PlaceBunny(0, 200, 200);          // killed, its parachute shredded
    PlaceFallingBunny(1, 210, 210);   // killed, no parachute to shred
    PlaceBunny(2, 200, 330);          // too low; its parachute at 299 is hit
    PlaceBunny(3, 400, 200);          // out of reach
    PlaceCrate(150, 150);             // broken; its parachute shredded
    progress.shotgunReady = 1;
    uint32_t before = randomState;
    RandomReplay replay{before};
    FireShotgun(200, 200);
    EXPECT_EQ(progress.shells, 4);
    EXPECT_EQ(progress.bodyCount, 2);
    EXPECT_EQ(progress.killsSinceCrate, 2);
    EXPECT_EQ(progress.hits, 0);
    EXPECT_EQ(progress.shotsFired, 0);
    EXPECT_EQ(bunnies[0].active + bunnies[1].active, 0);
    EXPECT_EQ(bunnies[2].active, 1);
    EXPECT_EQ(bunnies[2].fallSpeed, 2);
    EXPECT_EQ(parachutes[3].active, 0);
    EXPECT_EQ(bunnies[3].active, 1);
    EXPECT_EQ(ActiveAt(ShotgunKillEffect), (Spots{{200, 200}, {210, 210}}));
    EXPECT_EQ(ActiveAt(ShreddedChuteEffect), (Spots{{200, 169}, {200, 299}, {150, 118}}));
    EXPECT_EQ(ActiveAt(CrateBurstEffect), (Spots{{150, 150}}));
    EXPECT_EQ(CrateBurstEffect.records[0].fallSpeed, 2);
    EXPECT_EQ(CountActive(HitMarkerEffect), 0);
    EXPECT_EQ(CountActive(FallingChuteEffect), 0);
    EXPECT_EQ(CountActive(BunnyDeathEffect), 0);
    // Two kill extras, one parachute sound, then the pickup's kind.
    replay.Next();
    replay.Next();
    replay.Next();
    EXPECT_EQ(pickup.kind, replay.Next() % 2);
    EXPECT_EQ(DrawsSince(before), 4);
    // The released pickup is too young for this blast.
    EXPECT_EQ(pickup.active, 1);
}

TEST_F(Weapons, BlastDestroysAnOldPickupAndTheCrateParachute) {
    PlacePickup(250, 250, 1, 20);
    progress.shotgunReady = 1;
    FireShotgun(200, 200);
    EXPECT_EQ(pickup.active, 0);
    EXPECT_EQ(ActiveAt(PuffEffect), (Spots{{250, 250}}));
    EXPECT_EQ(progress.magazines, 5);
    EXPECT_EQ(progress.hits, 0);

    // A crate out of reach whose parachute is not.
    PlaceCrate(200, 330);  // parachute at 298
    progress.shotgunReady = 1;
    FireShotgun(200, 200);
    EXPECT_EQ(crate.active, 1);
    EXPECT_EQ(crate.fallSpeed, 2);
    EXPECT_EQ(parachutes[0].active, 0);
    EXPECT_EQ(ActiveAt(ShreddedChuteEffect), (Spots{{200, 298}}));
}

// Through whole frames: the title click keeps the left button down; the
// crosshair waits in the bottom-right corner, where nothing can be hit yet.
TEST(WeaponScripts, MachineGunCadenceReloadPauseAndTheStartGuard) {
    std::string script = "at 2 buttons L\nat 3 move 1000 1000\n";
    for (int f = 20; f <= 240; ++f) script += "at " + std::to_string(f) + " dump\n";
    ChildResult r = RunHeadlessKeeping(script, {"progress", "soundStarts"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // 500 ms after the start (tick of frame 2) is frame 34; the gun was armed
    // at frame 32, then every 6 frames from 38; 21 frames after the reload.
    std::vector<int> expected = {34};
    for (int f = 38; f <= 206; f += 6) expected.push_back(f);
    for (int f = 227; f <= 240; f += 6) expected.push_back(f);
    std::vector<int> shots;
    for (int f = 21; f <= 240; ++f)
        if (r.at(f)["progress"]["shotsFired"] != r.at(f - 1)["progress"]["shotsFired"]) shots.push_back(f);
    EXPECT_EQ(shots, expected);
    EXPECT_EQ(r.at(206)["progress"]["bullets"], 0);
    EXPECT_EQ(r.at(206)["progress"]["shotsFired"], 30);
    const auto& reload = r.at(207)["progress"];
    EXPECT_EQ(reload["bullets"], 30);
    EXPECT_EQ(reload["magazines"], 4);
    EXPECT_EQ(reload["machineGunTimer"], -14);
    EXPECT_EQ(r.at(240)["progress"]["hits"], 0);
    EXPECT_EQ(r.at(240)["soundStarts"][4], 1);  // the reload sound, sfx004
}

// The shotgun pressed at frame 25 and held to frame 59, 25 ms a frame: a first
// pump to 250 ms, a second to 800 ms, the blast at 825 ms; the second sequence
// begins the frame after, and its blast comes before the shotgun is armed again.
TEST(WeaponScripts, ShotgunTimelineAndALostBlast) {
    std::string script = "step 25\nat 2 buttons L\nat 3 buttons -\nat 3 move -20 10\n"
                         "at 25 buttons R\nat 26 move 200 200\nat 60 buttons -\n";
    for (int f = 24; f <= 110; ++f) script += "at " + std::to_string(f) + " dump\n";
    ChildResult r = RunHeadless(script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const int pump1 = 26, pump2 = 27;  // sfx026 and sfx027 in load order
    EXPECT_EQ(r.at(24)["progress"]["shotgunPumping"], 0);
    const auto& press = r.at(25)["progress"];
    EXPECT_EQ(press["shotgunPumping"], 1);
    EXPECT_EQ(press["shotgunAimX"], 320 - 20 - 16);
    EXPECT_EQ(press["shotgunAimY"], 250);
    EXPECT_EQ(press["shotgunPressTime"], r.at(25)["tick"]);
    EXPECT_EQ(r.at(24)["soundStarts"][pump1], 0);
    EXPECT_EQ(r.at(25)["soundStarts"][pump1], 1);
    EXPECT_EQ(r.at(35)["soundStarts"][pump2], 0);  // 250 ms
    EXPECT_EQ(r.at(36)["soundStarts"][pump2], 1);  // 275 ms
    for (int f = 25; f <= 57; ++f) {
        EXPECT_EQ(r.at(f)["progress"]["shotgunPumping"], 1) << f;
        EXPECT_EQ(r.at(f)["progress"]["shells"], 5) << f;
    }
    const auto& blast = r.at(58);
    EXPECT_EQ(blast["progress"]["shells"], 4);
    EXPECT_EQ(blast["progress"]["shotgunReady"], 0);
    EXPECT_EQ(blast["effects"]["ShotgunBlastEffect"][0]["active"], 1);
    EXPECT_EQ(blast["effects"]["ShotgunBlastEffect"][0]["x"], 284 - 47);
    EXPECT_EQ(blast["effects"]["ShotgunBlastEffect"][0]["y"], 250 - 47);
    EXPECT_EQ(blast["progress"]["shotgunPressTime"], 0);

    // The button still down: a new sequence at once.
    EXPECT_EQ(r.at(59)["progress"]["shotgunPumping"], 1);
    EXPECT_EQ(r.at(59)["progress"]["shotgunPressTime"], r.at(59)["tick"]);
    EXPECT_EQ(r.at(91)["progress"]["shotgunPumping"], 1);
    // Armed at frames 53 and 104: the blast of frame 92 is lost, no shell used.
    const auto& lost = r.at(92)["progress"];
    EXPECT_EQ(lost["shotgunPumping"], 0);
    EXPECT_EQ(lost["shells"], 4);
    EXPECT_EQ(r.at(92)["effects"]["ShotgunBlastEffect"][0]["active"], 0);
    EXPECT_EQ(r.at(103)["progress"]["shotgunReady"], 0);
    EXPECT_EQ(r.at(104)["progress"]["shotgunReady"], 1);
    EXPECT_EQ(r.at(110)["progress"]["shells"], 4);
    EXPECT_EQ(r.at(110)["progress"]["shotsFired"], 0);
}

}  // namespace
