/*
 * Fills the game's own global records with a made-up moment and copies that state to and from a
 * World. BuildWorld writes straight into the globals and then calls Save, so afterwards the game
 * itself holds the last world built. Save and Restore have to cover the same records: state
 * handled by just one of them would leak from one frame into the next.
 */
#include "bench/bench_worlds.h"

#include <cstring>

#include "session/headless.h"

void Save(World& w) {
    std::memcpy(w.bunnies, bunnies, sizeof bunnies);
    std::memcpy(w.parachutes, parachutes, sizeof parachutes);
    w.crate = crate;
    w.pickup = pickup;
    // Copies kMaxEffectSlots records from each pool, whatever its slotCount, so a pool's storage
    // must be at least that long.
    for (int p = 0; p < kEffectPoolCount; ++p)
        std::memcpy(w.effects[p], allEffectPools[p]->records, sizeof w.effects[p]);
    std::memcpy(w.particles, particles, sizeof particles);
    w.progress = progress;
}

void Restore(const World& w) {
    std::memcpy(bunnies, w.bunnies, sizeof bunnies);
    std::memcpy(parachutes, w.parachutes, sizeof parachutes);
    crate = w.crate;
    pickup = w.pickup;
    for (int p = 0; p < kEffectPoolCount; ++p)
        std::memcpy(allEffectPools[p]->records, w.effects[p], sizeof w.effects[p]);
    std::memcpy(particles, w.particles, sizeof particles);
    progress = w.progress;
}

// Slots past the wanted counts are made inactive rather than skipped, so nothing from an earlier
// world stays on screen. Positions depend on slot and k alone, so the same arguments place
// everything alike: bunny 2 in variant 1 stands at x = 20 + 120 + 3 = 143.
void BuildWorld(const Counts& n, GameState state, int k, World& into) {
    // The progress times below are set relative to kNow, so the clock has to stand there too.
    session::OverrideVirtualTick(kNow);
    for (int i = 0; i < kBunnySlots; ++i) {
        Bunny& b = bunnies[i];
        b.active = i < n.bunnies;
        b.animSet = 0;
        b.fallSpeed = 1;
        b.x = 20 + i * 60 + 3 * k;
        b.y = 40 + (i * 37) % 300 + 2 * k;
        b.frame = (i + k) % 8;
        b.tickCount = 0;
        // Parachute 0 belongs to the crate, so bunny i uses slot i + 1.
        Parachute& c = parachutes[i + 1];
        c.active = i < n.bunnies && i < n.bunnyParachutes;
        c.x = b.x;
        c.y = b.y - 31;
        c.fallSpeed = 1;
    }
    crate.active = n.crate;
    crate.x = 300 + 2 * k;
    crate.y = 120 + k;
    crate.fallSpeed = 1;
    parachutes[0].active = n.crate;
    parachutes[0].x = crate.x;
    parachutes[0].y = crate.y - 32;
    parachutes[0].fallSpeed = 1;
    pickup.active = n.pickup;
    pickup.kind = 1;
    pickup.x = 420;
    pickup.y = 200 + 2 * k;
    pickup.fallSpeed = 2;
    for (int p = 0; p < kEffectPoolCount; ++p) {
        EffectPool& pool = *allEffectPools[p];
        for (int r = 0; r < pool.slotCount; ++r) {
            AnimSprite& a = pool.records[r];
            a.active = r < n.effects[p];
            a.x = 10 + (p * 53 + r * 61) % 500 + 4 * k;
            a.y = 30 + (p * 31 + r * 43) % 330 + 3 * k;
            // Wraps the variant into the record's own frames: with lastFrame 3, variant 5 shows
            // frame 5 % 4 = 1.
            a.frame = a.lastFrame > 0 ? k % (a.lastFrame + 1) : 0;
            a.tickCount = 0;
            a.fallSpeed = pool.falls ? 2 : 0;
        }
    }
    for (int i = 0; i < kParticleSlots; ++i) {
        Particle& q = particles[i];
        q.active = i < n.particles;
        q.x = 40.0f + float((i * 13) % 560 + 3 * k);
        q.y = 40.0f + float((i * 29) % 380 + 5 * k);
        q.vx = float(i % 7) - 3.0f;
        q.vy = float(i % 5) - 2.0f;
        q.colorIndex = i % 4;
    }
    progress.state = state;
    // kNow exceeds the largest offset used here, 9000, so the unsigned subtractions do not wrap
    // below zero.
    progress.gameStartTime = kNow - 5000;  // the banner is done, the guns are free
    progress.clockTickTime = kNow - 500;
    progress.bannerDone = 1;
    progress.pickupAge = 25;
    progress.gameOverTime = kNow - 9000;  // every statistics line is up
    progress.gameOverSongStarted = 1;
    Save(into);
}

Counts BusyCounts() {
    Counts n{kBunnySlots, kBunnySlots, 1, 1, kParticleSlots, {}};
    for (int p = 0; p < kEffectPoolCount; ++p) n.effects[p] = allEffectPools[p]->slotCount;
    return n;
}
