#include "game/autoplay.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "game/bunnies.h"
#include "game/crate.h"
#include "game/states.h"
#include "game/weapons.h"
#include "input/mouse.h"

namespace {

constexpr int32_t kMaxStep = 24;  // pixels per axis per reading
constexpr uint32_t kBlastDelayMs = kSecondPumpMs + 1;  // from the shotgun press to the blast

// How BoxesOverlap counts a box: from its corner to a bit past its middle.
constexpr int32_t Cut(int32_t side) { return (side >> 1) - (side >> 3); }
// A target at x, y is in the machine gun's reach when x - aimX and y - aimY
// lie in these ranges.
constexpr int32_t kGunLeft = kGunShotX - 2 * Cut(kTargetSize) + 1, kGunRight = kGunShotX + 2 * Cut(kGunShotW) - 1;
constexpr int32_t kGunTop = kGunShotY - 2 * Cut(kTargetSize) + 1, kGunBottom = kGunShotY + 2 * Cut(kGunShotH) - 1;
// And in a blast's reach, on the side away from the screen's edge, up to
// this far right of and below its point.
constexpr int32_t kBlastFar = 2 * Cut(kBlastSize) - kBlastReach - 1;
// Where the aim point can be.
constexpr int32_t kAimMinX = kCrosshairMinX - kAimOffsetX, kAimMaxX = kCrosshairMaxX - kAimOffsetX;

// What the player has in mind between readings. No random source of its own:
// a seed and the game decide everything it does.
struct Plan {
    bool shotgun = false;  // steering to a blast point
    int32_t blastX = 0, blastY = 0;
    uint32_t lastFrameStart = 0;
    uint32_t msPerFrame = 16;
};

Plan plan;

int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

bool Hanging(const Bunny& b) { return b.active && b.animSet == 0; }

// The machine gun's reach over a target at x, y.
bool GunHits(int32_t ax, int32_t ay, int32_t x, int32_t y) {
    return BoxesOverlap(ax + kGunShotX, ay + kGunShotY, kGunShotW, kGunShotH, x, y, kTargetSize, kTargetSize) != 0;
}

// The blast's reach around the recorded point (its box is cut at the screen edge).
bool BlastHits(int32_t px, int32_t py, int32_t x, int32_t y) {
    return BoxesOverlap(px - kBlastReach, py - kBlastReach, kBlastSize, kBlastSize, x, y, kTargetSize,
                        kTargetSize) != 0;
}

struct Aim {
    bool any = false;
    int32_t ax = 0, ay = 0;  // wanted aim point
};

// The most endangered hanging bunny, and beside it another one the same shot
// can take when their reaches meet.
Aim AimAtBunnies(int32_t* lowest) {
    Aim aim;
    int first = -1;
    for (int i = 0; i < kBunnySlots; ++i)
        if (Hanging(bunnies[i]) && (first < 0 || bunnies[i].y > bunnies[first].y)) first = i;
    *lowest = first < 0 ? -1000 : bunnies[first].y;
    if (first < 0) return aim;
    const Bunny& t = bunnies[first];
    int32_t loX = t.x - kGunRight, hiX = t.x - kGunLeft, loY = t.y - kGunBottom, hiY = t.y - kGunTop;
    int second = -1;
    for (int i = 0; i < kBunnySlots; ++i) {
        const Bunny& b = bunnies[i];
        if (i == first || !Hanging(b)) continue;
        const int32_t l = std::max(loX, b.x - kGunRight), h = std::min(hiX, b.x - kGunLeft);
        const int32_t u = std::max(loY, b.y - kGunBottom), d = std::min(hiY, b.y - kGunTop);
        if (l <= h && u <= d && (second < 0 || b.y > bunnies[second].y)) {
            second = i;
            loX = l; hiX = h; loY = u; hiY = d;
        }
    }
    aim.any = true;
    aim.ax = (loX + hiX) / 2;
    aim.ay = (loY + hiY) / 2;
    return aim;
}

// The blast point that takes the most hanging bunnies where they will be when
// it goes off; gives the count.
int BestBlast(int32_t* bx, int32_t* by) {
    const int32_t drift = int32_t(kBlastDelayMs / plan.msPerFrame) + 1;
    int best = 0;
    for (int i = 0; i < kBunnySlots; ++i) {
        if (!Hanging(bunnies[i])) continue;
        // Candidates: points that put this bunny near the box's upper left.
        for (int32_t ox = 0; ox <= 200; ox += 40) {
            for (int32_t oy = 0; oy <= 200; oy += 40) {
                const int32_t px = Clamp(bunnies[i].x + kBlastFar - ox, kAimMinX, kAimMaxX);
                const int32_t py = Clamp(bunnies[i].y + drift + kBlastFar - oy, kCrosshairMinY, kCrosshairMaxY);
                int n = 0;
                for (const Bunny& b : bunnies)
                    if (Hanging(b) && BlastHits(px, py, b.x, b.y + drift)) ++n;
                if (n > best) {
                    best = n;
                    *bx = px;
                    *by = py;
                }
            }
        }
    }
    return best;
}

const uint32_t* frameClock = nullptr;

}  // namespace

void ResetAutoplay(const uint32_t* frameStart) {
    plan = Plan{};
    frameClock = frameStart;
}

void AutoplayReading(plat::MouseReading* reading) {
    *reading = plat::MouseReading{};
    const uint32_t frameStart = *frameClock;
    // The frame's length, from the tick the frame began with.
    const uint32_t step = frameStart - plan.lastFrameStart;
    if (step >= 15 && step <= 60) plan.msPerFrame = (plan.msPerFrame * 7 + step) / 8;
    plan.lastFrameStart = frameStart;

    if (progress.state != Playing) {
        reading->buttons[0] = 0x80;  // a click starts the next game
        plan.shotgun = false;
        return;
    }
    const bool armed = frameStart - progress.gameStartTime >= kNoShootingMs;

    int32_t lowest = 0;
    Aim aim = AimAtBunnies(&lowest);
    const int32_t ammo = progress.bullets + kBulletsPerMagazine * progress.magazines;
    // Bunnies still far from the ground can wait while ammunition is short:
    // every kill calls the next wave sooner.
    const int32_t fireLine = ammo >= 90 ? -40 : ammo >= 30 ? 150 : 300;
    const bool urgent = lowest >= 330;

    // The supply crate and its pickup when no bunny presses.
    if (!urgent && pickup.active && progress.pickupAge >= 18 && pickup.y < 430) {
        aim.any = true;
        aim.ax = pickup.x + 3;
        aim.ay = pickup.y + 2 + 2 * (kPickupShootableAge - std::min(progress.pickupAge, kPickupShootableAge));
    } else if (!urgent && crate.active && crate.y >= -18) {
        aim.any = true;
        aim.ax = crate.x + 3;
        aim.ay = crate.y + 2;
    }

    // The shotgun on a group, if it would take three or more at once.
    if (armed && progress.shells > 0 && progress.shotgunReady && !progress.shotgunPumping && !urgent) {
        int32_t bx = 0, by = 0;
        const int n = BestBlast(&bx, &by);
        if (n >= 3) {
            plan.shotgun = true;
            plan.blastX = bx;
            plan.blastY = by;
        } else {
            plan.shotgun = false;
        }
    } else if (progress.shotgunPumping || urgent) {
        plan.shotgun = false;
    }

    int32_t wantX = aim.any ? aim.ax + kAimOffsetX : crosshairX;
    int32_t wantY = aim.any ? aim.ay : crosshairY;
    if (plan.shotgun) {
        wantX = plan.blastX + kAimOffsetX;
        wantY = plan.blastY;
    }
    const int32_t dx = Clamp(wantX - crosshairX, -kMaxStep, kMaxStep);
    const int32_t dy = Clamp(wantY - crosshairY, -kMaxStep, kMaxStep);
    reading->dx = dx;
    reading->dy = dy;
    const int32_t ax = Clamp(crosshairX + dx, kCrosshairMinX, kCrosshairMaxX) - kAimOffsetX;
    const int32_t ay = Clamp(crosshairY + dy, kCrosshairMinY, kCrosshairMaxY);

    if (!armed) return;
    if (plan.shotgun && std::abs(ax - plan.blastX) <= 4 && std::abs(ay - plan.blastY) <= 4) {
        reading->buttons[1] = 0x80;
        plan.shotgun = false;
    }
    if (progress.bullets <= 0 || !progress.machineGunReady) return;
    bool onTarget = false;
    for (const Bunny& b : bunnies)
        if (Hanging(b) && b.y >= fireLine && GunHits(ax, ay, b.x, b.y)) onTarget = true;
    if (crate.active && GunHits(ax, ay, crate.x, crate.y)) onTarget = true;
    if (pickup.active && progress.pickupAge >= kPickupShootableAge && GunHits(ax, ay, pickup.x, pickup.y)) onTarget = true;
    if (onTarget) reading->buttons[0] = 0x80;
}
