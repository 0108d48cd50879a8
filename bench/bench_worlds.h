// The worlds the frame benchmarks draw: the whole state of a moment, built
// with a chosen load of every kind of record, saved and put back before each
// frame. Shared by the desktop's benchmark and the browser's.
#pragma once
#include <cstdint>

#include "game/bunnies.h"
#include "game/crate.h"
#include "game/effects.h"
#include "game/particles.h"
#include "game/states.h"

// The whole world of a moment, kept so that every iteration starts from it.
struct World {
    Bunny bunnies[kBunnySlots];
    Parachute parachutes[kParachuteSlots];
    SupplyCrate crate;
    AmmoPickup pickup;
    AnimSprite effects[kEffectPoolCount][kMaxEffectSlots];
    Particle particles[kParticleSlots];
    GameProgress progress;
};

// Each world in a few variants, everything moved a little and a frame on
// from the last, drawn in turn.
constexpr int kVariants = 8;

void Save(World& w);
void Restore(const World& w);

// The tick count the worlds are built at (the virtual clock is held there).
constexpr uint32_t kNow = 100000;

struct Counts {
    int bunnies, bunnyParachutes, crate, pickup, particles;
    int effects[kEffectPoolCount];
};

// Bunnies spread over the sky with their parachutes, the crate on its
// parachute, the pickup, the first records of each effect pool running and
// particles in flight; nothing else.
void BuildWorld(const Counts& n, GameState state, int k, World& into);
// Every slot of every kind in use.
Counts BusyCounts();
