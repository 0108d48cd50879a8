/*
 * Drops waves of parachuting bunnies, moves and draws them, and ends the game when one touches
 * down at chute speed. Bunny i is tied to parachute i + 1 by index alone, so code that retires a
 * bunny must clear that chute as well. Slots are reused through their active flags.
 * RunPlayingFrame calls UpdateBunnies before MoveBunnyParachutes, which moves each chute by its
 * bunny's fallSpeed to keep the pair together.
 */
#include "game/bunnies.h"

#include "audio/sound_catalogue.h"
#include "core/random.h"
#include "game/crate.h"
#include "game/effects.h"
#include "game/states.h"
#include "session/inputs.h"

Bunny bunnies[kBunnySlots];
Parachute parachutes[kParachuteSlots];

namespace {

// A bunny at a y above this has reached the ground (the crate and the pickup
// stop one pixel higher, at 442 or more).
constexpr int32_t kBunnyGround = 442;

// Rectangles run top, left, bottom, right, in 32-pixel cells set 33 apart. lastFrame must fit the
// set being drawn: 7 suits the eight chuteFrames, but fallFrames ends at index 3.
const Bunny kBunnyTemplate = {
    /*active*/ 0, /*animSet*/ 0, /*x*/ 0, /*y*/ 0, /*fallSpeed*/ 0, /*tickCount*/ 0,
    /*lastFrame*/ 7, /*frame*/ 0,
    /*chuteFrames*/
    {{1, 1, 33, 33},
     {1, 34, 33, 66},
     {1, 67, 33, 99},
     {1, 100, 33, 132},
     // The second row of the hanging loop starts at left 133.
     {34, 133, 66, 165},
     {34, 166, 66, 198},
     {34, 199, 66, 231},
     {34, 232, 66, 264}},
    /*fallFrames*/ {{67, 1, 99, 33}, {67, 34, 99, 66}, {67, 67, 99, 99}, {67, 100, 99, 132}},
    /*ticksPerFrame*/ 8};

const Parachute kParachuteTemplate = {/*active*/ 0, /*x*/ 0, /*y*/ 0, /*fallSpeed*/ 0,
                                      /*picture*/ {232, 1, 264, 33}};

void DrawParachute(const Parachute& p) {
    if (!p.active) return;
    blitDest = {p.x, p.y, p.x + 32, p.y + 32};
    SetBlitSource(p.picture);
    BlitSprite();
}

// A wave: every free slot gets a new bunny hanging above the screen.
void StartWave() {
    for (int32_t i = 0; i < kBunnySlots; ++i) {
        Bunny& b = bunnies[i];
        if (b.active) continue;
        b.active = 1;
        b.animSet = 0;
        // At most 607, so the 32-pixel sprite still fits the 640-pixel screen width.
        b.x = Rand() % 608;
        // From -95 to -32, wholly above the screen and at staggered heights. From -32 at speed 1 a
        // bunny takes 475 updates to reach 443 and land.
        b.y = -32 - (Rand() % 64);
        b.fallSpeed = 1;
        b.tickCount = 0;
        b.frame = 0;
        b.ticksPerFrame = 8;
        b.lastFrame = 7;
        // Copies the bunny's x and y, so it has to come after they are set.
        AttachBunnyParachute(i);
    }
}

}  // namespace

void CountKill() {
    progress.bodyCount += 1;
    progress.killsSinceCrate += 1;
}

void InitBunnies() {
    for (Bunny& b : bunnies) b = kBunnyTemplate;
}

void UpdateBunnies() {
    for (int32_t i = 0; i < kBunnySlots; ++i) {
        Bunny& b = bunnies[i];
        if (!b.active) continue;
        b.y += b.fallSpeed;
        b.tickCount += 1;
        if (b.tickCount >= b.ticksPerFrame) {
            b.frame = b.frame >= b.lastFrame ? 0 : b.frame + 1;
            b.tickCount = 0;
        }
        if (b.y <= kBunnyGround) continue;
        Parachute& chute = parachutes[i + 1];
        // Speed alone separates the endings: 2 or more is a splat and counts as a kill, anything
        // slower is a live landing.
        if (b.fallSpeed >= 2) {
            CountKill();
            b.active = 0;
            chute.active = 0;
            SpawnEffect(SplatEffect, b.x, b.y);
        } else {
            // Cleared before BunnyLanded so that its sweep gives this bunny no puff. The sweep
            // also clears the other bunnies, so the rest of this loop finds none to land.
            b.active = 0;
            chute.active = 0;
            BunnyLanded(b.x, b.y);
            SpawnEffect(FallingChuteEffect, chute.x, chute.y);
        }
    }
    // Rolled even in the frame of a landing; such a wave waits for the next game.
    if (Rand() % 6 == 3) StartWave();
}

void DrawBunnies() {
    for (const Bunny& b : bunnies) {
        if (!b.active) continue;
        blitDest = {b.x, b.y, b.x + 32, b.y + 32};
        SetBlitSource(b.animSet == 1 ? b.fallFrames[b.frame] : b.chuteFrames[b.frame]);
        BlitSprite();
    }
}

void InitBunnyParachutes() {
    for (int32_t i = 1; i < kParachuteSlots; ++i) parachutes[i] = kParachuteTemplate;
}

void AttachBunnyParachute(int32_t i) {
    Parachute& p = parachutes[i + 1];
    if (p.active) return;
    p.x = bunnies[i].x;
    p.y = bunnies[i].y - 32;
    p.fallSpeed = 1;
    p.active = 1;
}

void MoveBunnyParachutes() {
    // The bunny's speed is used, not the chute's own, so a change to the bunny's fallSpeed carries
    // its chute along.
    for (int32_t i = 1; i < kParachuteSlots; ++i)
        if (parachutes[i].active) parachutes[i].y += bunnies[i - 1].fallSpeed;
}

void DrawBunnyParachutes() {
    for (int32_t i = 1; i < kParachuteSlots; ++i) DrawParachute(parachutes[i]);
}

void InitCrateParachute() { parachutes[0] = kParachuteTemplate; }

void AttachCrateParachute() {
    Parachute& p = parachutes[0];
    if (p.active) return;
    p.x = crate.x;
    p.y = crate.y - 32;
    p.fallSpeed = 1;
    p.active = 1;
}

void MoveCrateParachute() {
    if (parachutes[0].active) parachutes[0].y += parachutes[0].fallSpeed;
}

void DrawCrateParachute() { DrawParachute(parachutes[0]); }

void BunnyLanded(int32_t x, int32_t y) {
    progress.state = GameOver;
    PlaySong(landingSong);
    // RunGameOverFrame times its screen from this stamp: the song at 2000 ms, the return to the
    // title at 16500.
    progress.gameOverTime = session::TickCount();
    PlayRandomSound(landingSounds, 7);
    for (Bunny& b : bunnies) {
        if (!b.active) continue;
        b.active = 0;
        // The pool has ten records, shared with the pickup and crate puffs below; a puff that
        // finds none free is not shown.
        SpawnEffect(PuffEffect, b.x, b.y);
    }
    for (int32_t i = 1; i < kParachuteSlots; ++i) parachutes[i].active = 0;
    parachutes[0].active = 0;
    if (pickup.active) {
        pickup.active = 0;
        SpawnEffect(PuffEffect, pickup.x, pickup.y);
    }
    if (crate.active) {
        crate.active = 0;
        SpawnEffect(PuffEffect, crate.x, crate.y);
    }
    SpawnEffect(LandingEffect, x, y);
}
