#include "game/crate.h"

#include "audio/sound_catalogue.h"
#include "core/random.h"
#include "game/bunnies.h"
#include "game/effects.h"
#include "game/states.h"

SupplyCrate crate;
AmmoPickup pickup;

namespace {

// The crate and the pickup are on the ground at 442 or more (a bunny needs 443).
constexpr int32_t kCrateGround = 442;
// A pickup's age stops counting here; it is shootable from 20 on.
constexpr int32_t kPickupAgeLimit = 30;

void DrawBox(int32_t x, int32_t y, const FrameRect& picture) {
    blitDest = {x, y, x + 32, y + 32};
    SetBlitSource(picture);
    BlitSprite();
}

}  // namespace

void InitCrate() {
    crate = {/*active*/ 0, /*x*/ 0, /*y*/ 0, /*fallSpeed*/ 0, /*picture*/ {232, 34, 264, 66}};
}

void SpawnCrate(int32_t x, int32_t y) {
    // One crate-and-pickup cycle at a time.
    if (crate.active || pickup.active) return;
    PlayIfIdle(crateDropSound);
    crate.x = x;
    crate.y = y;
    crate.active = 1;
    crate.fallSpeed = 1;
    AttachCrateParachute();
}

void UpdateCrate() {
    if (!crate.active) return;
    crate.y += crate.fallSpeed;
    if (crate.y < kCrateGround) return;
    // The last argument is the burst's fall speed, 0 here because the crate is already on the
    // ground.
    SpawnEffect(CrateBurstEffect, crate.x, crate.y, 0);
    // Below speed 2 the crate was still hanging, so its parachute lives on as an effect at the
    // same place.
    if (crate.fallSpeed < 2) SpawnEffect(FallingChuteEffect, parachutes[0].x, parachutes[0].y);
    crate.active = 0;
    parachutes[0].active = 0;
}

void DrawCrate() {
    if (crate.active) DrawBox(crate.x, crate.y, crate.picture);
}

void InitPickup() {
    pickup = {/*active*/ 0, /*kind*/ 0, /*x*/ 0, /*y*/ 0, /*fallSpeed*/ 0,
              /*magazinePicture*/ {232, 100, 264, 132}, /*shellsPicture*/ {232, 166, 264, 198}};
}

void SpawnPickup(int32_t x, int32_t y) {
    if (pickup.active) return;
    pickup.x = x;
    pickup.y = y;
    pickup.active = 1;
    // Twice the speed of a hanging crate: a pickup released at y 100 is lost after 171 updates.
    pickup.fallSpeed = 2;
    pickup.kind = Rand() % 2;
    progress.pickupAge = 0;
}

void UpdatePickup() {
    if (!pickup.active) return;
    pickup.y += pickup.fallSpeed;
    // Restarted at 0 by each SpawnPickup, the age grows by one per update and then holds at 30.
    if (progress.pickupAge < kPickupAgeLimit) progress.pickupAge += 1;
    if (pickup.y < kCrateGround) return;
    SpawnEffect(PuffEffect, pickup.x, pickup.y);
    PlayIfIdle(pickupLostSound);
    pickup.active = 0;
}

void DrawPickup() {
    if (pickup.active)
        DrawBox(pickup.x, pickup.y, pickup.kind == 0 ? pickup.shellsPicture : pickup.magazinePicture);
}
