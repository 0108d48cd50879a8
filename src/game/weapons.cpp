/*
 * Runs ammunition supply, weapon timing and hit resolution during play, all through the shared
 * progress record. UpdateWeapons arms both guns by frame count, reads the mouse buttons and either
 * fires the machine gun at once or starts a timed pump sequence that ends in a shotgun blast. Both
 * shots become boxes tested against the crate, its parachute, the pickup and the bunnies, where a
 * hit clears active flags and spawns effects. UpdateAmmo separately reloads, trickles out single
 * bullets and rolls for a new crate from the kill count.
 */
#include "game/weapons.h"

#include <cstdlib>

#include "audio/sound_catalogue.h"
#include "core/random.h"
#include "game/bunnies.h"
#include "game/crate.h"
#include "game/effects.h"
#include "game/states.h"
#include "input/mouse.h"
#include "session/inputs.h"

namespace {

constexpr int32_t kAmmoCap = 99;
constexpr int32_t kCounterCap = 50000;
constexpr int32_t kMachineGunArmFrames = 5;   // armed when the timer passes this
constexpr int32_t kTimerAfterReload = -15;    // next arming 21 frames after a reload
constexpr int32_t kShotgunArmFrames = 50;
constexpr int32_t kTrickleFrames = 50;
constexpr int32_t kKillsPerCrateRoll = 10;
constexpr uint32_t kFirstPumpMs = 250;

void Cap(int32_t& value, int32_t cap) {
    if (value >= cap) value = cap;
}

bool HitsTarget(int32_t boxX, int32_t boxY, int32_t boxW, int32_t boxH, int32_t x, int32_t y) {
    return BoxesOverlap(boxX, boxY, boxW, boxH, x, y, kTargetSize, kTargetSize) != 0;
}

// Its parachute shot away, a bunny drops; its picture timer runs on.
void SwitchToFreeFall(int32_t i) {
    // Parachute slot 0 belongs to the crate, so bunny i owns slot i + 1.
    parachutes[i + 1].active = 0;
    Bunny& b = bunnies[i];
    b.lastFrame = 3;
    b.animSet = 1;
    b.frame = 0;
    b.fallSpeed = 2;
    b.ticksPerFrame = 5;
}

// Every bunny under a weapon's box, in slot order: a bunny hit is killed and
// its parachute freed, then a parachute hit drops its bunny into free fall.
// Each weapon shows a kill and a parachute hit its own way (killed, shot); the
// parachute sound comes last.
template <typename Killed, typename ChuteShot>
void HitBunnies(int32_t x, int32_t y, int32_t w, int32_t h, Killed killed, ChuteShot shot) {
    // The weapon's box goes first to HitsTarget because BoxesOverlap moves only its first box onto
    // the screen. Both active flags are cleared before the callbacks run, so a callback can't
    // learn from chute.active whether the bunny still had its parachute.
    for (int32_t i = 0; i < kBunnySlots; ++i) {
        Bunny& b = bunnies[i];
        Parachute& chute = parachutes[i + 1];
        if (b.active && HitsTarget(x, y, w, h, b.x, b.y)) {
            b.active = 0;
            chute.active = 0;
            killed(b, chute);
        }
        // A bunny killed just above is inactive by now, so one shot never also counts its
        // parachute.
        if (b.active && chute.active && HitsTarget(x, y, w, h, chute.x, chute.y)) {
            SwitchToFreeFall(i);
            shot(chute);
            PlayRandomSound(chuteShotSounds, 5);
        }
    }
}

// Unsigned subtraction stays right when the tick counter wraps: a press at 0xFFFFFF00 read at 0x64
// gives 356.
uint32_t SincePress() { return session::TickCount() - progress.shotgunPressTime; }

}  // namespace

void UpdateAmmo() {
    // The caps are applied only here, so a count raised past its cap by a shot stays there until
    // the next call.
    Cap(progress.hits, kCounterCap);
    Cap(progress.shotsFired, kCounterCap);
    Cap(progress.magazines, kAmmoCap);
    Cap(progress.shells, kAmmoCap);

    // Reloading comes before the trickle, so a fresh magazine leaves 30 bullets and no trickle
    // bullet is given in the same call.
    if (progress.bullets <= 0 && progress.magazines > 0) {
        progress.bullets = kBulletsPerMagazine;
        progress.magazines -= 1;
        PlayIfIdle(reloadSound);
        progress.machineGunTimer = kTimerAfterReload;
    }

    // The timer also runs while there are bullets and restarts only when one is given. After a
    // long spell with ammunition the first trickle bullet can therefore come at once; the
    // following ones take 51 calls each.
    progress.trickleTimer += 1;
    if (progress.trickleTimer > kTrickleFrames && progress.bullets <= 0) {
        progress.bullets = 1;
        progress.trickleTimer = 0;
    }

    // Both outcomes reset the count, so ten kills buy a single roll, not one every frame until a
    // crate comes. The largest x is 607, which keeps a 32-pixel crate inside the 640-pixel screen.
    if (progress.killsSinceCrate >= kKillsPerCrateRoll) {
        if (Rand() % 2 != 0) {
            progress.killsSinceCrate = 0;
        } else {
            int32_t x = Rand() % 608;
            SpawnCrate(x, -32);
            progress.killsSinceCrate = 0;
        }
    }
}

void UpdateWeapons() {
    // The arming timers run freely and a shot doesn't restart them. A gun armed on frame 6 and
    // fired on frame 11 is armed again on frame 12, while a held button gives one shot every 6
    // frames.
    progress.machineGunTimer += 1;
    if (progress.machineGunTimer > kMachineGunArmFrames) {
        progress.machineGunReady = 1;
        progress.machineGunTimer = 0;
    }
    progress.shotgunTimer += 1;
    if (progress.shotgunTimer > kShotgunArmFrames) {
        progress.shotgunReady = 1;
        progress.shotgunTimer = 0;
    }

    // The timers above have already advanced, so the weapons go on arming during this wait.
    if (session::TickCount() - progress.gameStartTime < kNoShootingMs) return;

    if (ButtonDown(0) && progress.bullets > 0) FireMachineGun();

    // The aim is fixed at the press, so moving the mouse while pumping doesn't move the blast. The
    // pumping flag keeps a held button from restarting the sequence.
    if (ButtonDown(1) && progress.shells > 0 && progress.shotgunPumping == 0) {
        progress.shotgunPumping = 1;
        progress.shotgunAimX = aimX;
        progress.shotgunAimY = aimY;
        progress.shotgunPressTime = session::TickCount();
    }

    // Once begun, the sequence runs to its blast whatever the button does.
    if (progress.shotgunPumping) {
        if (SincePress() <= kFirstPumpMs) PlayIfIdle(shotgunPumpSound1);
        // One reading serves both comparisons; separate readings could fall on either side of a
        // limit.
        uint32_t t = SincePress();
        if (t > kFirstPumpMs && t <= kSecondPumpMs) PlayIfIdle(shotgunPumpSound2);
        if (SincePress() > kSecondPumpMs) {
            FireShotgun(progress.shotgunAimX, progress.shotgunAimY);
            progress.shotgunPumping = 0;
            progress.shotgunPressTime = 0;
        }
    }
}

void FireMachineGun() {
    if (!progress.machineGunReady) return;
    progress.machineGunReady = 0;
    SpawnEffect(BulletImpactEffect, aimX, aimY);
    progress.shotsFired += 1;
    progress.bullets -= 1;

    const int32_t sx = aimX + kGunShotX, sy = aimY + kGunShotY, sw = kGunShotW, sh = kGunShotH;
    Parachute& crateChute = parachutes[0];

    // Box before parachute: a crate shot open is inactive, so the next test passes it by. A
    // fallSpeed of 1 means the parachute was still on, since shooting it away sets 2.
    if (crate.active && HitsTarget(sx, sy, sw, sh, crate.x, crate.y)) {
        crate.active = 0;
        crateChute.active = 0;
        SpawnPickup(crate.x, crate.y);
        SpawnEffect(HitMarkerEffect, aimX, aimY);
        SpawnEffect(CrateBurstEffect, crate.x, crate.y, 2);
        if (crate.fallSpeed == 1) SpawnEffect(FallingChuteEffect, crateChute.x, crateChute.y);
        progress.hits += 1;
    }
    if (crate.active && crateChute.active && HitsTarget(sx, sy, sw, sh, crateChute.x, crateChute.y)) {
        crateChute.active = 0;
        crate.fallSpeed = 2;
        SpawnEffect(HitMarkerEffect, aimX, aimY);
        SpawnEffect(FallingChuteEffect, crateChute.x, crateChute.y);
        progress.hits += 1;
    }
    // This runs after the crate may have dropped a pickup, so pickupAge decides whether the same
    // shot can reach it.
    if (pickup.active && progress.pickupAge >= kPickupShootableAge &&
        HitsTarget(sx, sy, sw, sh, pickup.x, pickup.y)) {
        pickup.active = 0;
        SpawnEffect(HitMarkerEffect, aimX, aimY);
        progress.hits += 1;
        PlayIfIdle(pickupCollectedSound);
        if (pickup.kind == 1)
            progress.magazines += 1;
        else
            progress.shells += 1;
    }
    HitBunnies(
        sx, sy, sw, sh,
        [](const Bunny& b, const Parachute& chute) {
            // Free fall sets animSet to 1, so a bunny that already lost its parachute shows no
            // second one falling.
            if (b.animSet == 0) SpawnEffect(FallingChuteEffect, chute.x, chute.y);
            SpawnEffect(BunnyDeathEffect, b.x, b.y);
            CountKill();
            SpawnEffect(HitMarkerEffect, aimX, aimY);
            progress.hits += 1;
        },
        [](const Parachute& chute) {
            SpawnEffect(HitMarkerEffect, aimX, aimY);
            progress.hits += 1;
            SpawnEffect(FallingChuteEffect, chute.x, chute.y);
        });
}

void FireShotgun(int32_t x, int32_t y) {
    // A blast whose moment comes while the shotgun is not armed is lost.
    if (!progress.shotgunReady) return;
    // The shell is spent here and not at the press, so a lost blast costs none.
    progress.shotgunReady = 0;
    SpawnEffect(ShotgunBlastEffect, x, y);
    progress.shells -= 1;

    const int32_t bx = x - kBlastReach, by = y - kBlastReach, bs = kBlastSize;
    Parachute& crateChute = parachutes[0];

    HitBunnies(
        bx, by, bs, bs,
        [](const Bunny& b, const Parachute& chute) {
            SpawnEffect(ShotgunKillEffect, b.x, b.y);
            if (b.animSet == 0) SpawnEffect(ShreddedChuteEffect, chute.x, chute.y);
            CountKill();
        },
        [](const Parachute& chute) { SpawnEffect(ShreddedChuteEffect, chute.x, chute.y); });
    if (crate.active && HitsTarget(bx, by, bs, bs, crate.x, crate.y)) {
        crate.active = 0;
        crateChute.active = 0;
        SpawnPickup(crate.x, crate.y);
        SpawnEffect(CrateBurstEffect, crate.x, crate.y, 2);
        if (crate.fallSpeed == 1) SpawnEffect(ShreddedChuteEffect, crateChute.x, crateChute.y);
    }
    if (crate.active && crateChute.active && HitsTarget(bx, by, bs, bs, crateChute.x, crateChute.y)) {
        crateChute.active = 0;
        crate.fallSpeed = 2;
        SpawnEffect(ShreddedChuteEffect, crateChute.x, crateChute.y);
    }
    // A blast destroys the pickup; nothing is collected.
    if (pickup.active && progress.pickupAge >= kPickupShootableAge &&
        HitsTarget(bx, by, bs, bs, pickup.x, pickup.y)) {
        pickup.active = 0;
        SpawnEffect(PuffEffect, pickup.x, pickup.y);
    }
}

// Returns 1 when the boxes' shortened centres lie closer than the sum of their cuts on both axes;
// an exact match is a miss. Moving a negative corner to 0 shifts the whole box without shrinking
// it: a blast at x = 50 starts at -34, is moved to 0, and its centre goes from 60 to 94.
int32_t BoxesOverlap(int32_t x1, int32_t y1, int32_t w1, int32_t h1,
                     int32_t x2, int32_t y2, int32_t w2, int32_t h2) {
    // Only the first box is held on the screen.
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    // Each box counts only from its corner to a bit past its middle.
    auto cut = [](int32_t s) -> int64_t { return (s >> 1) - (s >> 3); };
    // For the machine gun, cut(12) = 6 - 1 = 5 and cut(32) = 16 - 4 = 12, so dx must be under 17.
    // With the shot's offset of 10, a target at x = 100 is hit for aimX from 81 to 113. The 64-bit
    // sums keep extreme coordinates from overflowing.
    int64_t dx = std::llabs((int64_t{x2} + cut(w2)) - (int64_t{x1} + cut(w1)));
    int64_t dy = std::llabs((int64_t{y2} + cut(h2)) - (int64_t{y1} + cut(h1)));
    return (dx < cut(w1) + cut(w2) && dy < cut(h1) + cut(h2)) ? 1 : 0;
}
