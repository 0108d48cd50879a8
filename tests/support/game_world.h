// A game in play on InProcessGame's start: the world's pools come out of
// GameInit empty, so a test can place bunnies, crates and pickups exactly
// where it needs them and call the game's operations directly.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "audio/sound_catalogue.h"
#include "core/random.h"
#include "game/weapons.h"
#include "in_process_game.h"
#include "input/mouse.h"

// The game's own generator (core/random.h), stepped on a copy of its state
// so that the game's is left as it was.
struct RandomReplay {
    uint32_t state;
    int32_t Next() {
        const uint32_t game = randomState;
        randomState = state;
        const int32_t value = Rand();
        state = randomState;
        randomState = game;
        return value;
    }
};

// How many draws took the generator from `from` to where it is now.
inline int DrawsSince(uint32_t from) {
    RandomReplay r{from};
    for (int n = 0; n <= 10000; ++n) {
        if (r.state == randomState) return n;
        r.Next();
    }
    return -1;
}

// Puts the generator at a state whose coming draws satisfy `wanted`.
inline void SeedWhere(const std::function<bool(RandomReplay&)>& wanted) {
    for (uint32_t s = 1;; ++s) {
        RandomReplay r{s};
        if (wanted(r)) {
            SeedRandom(s);
            return;
        }
    }
}

// The active records of a pool as (x, y) pairs, in slot order.
inline std::vector<std::pair<int32_t, int32_t>> ActiveAt(const EffectPool& pool) {
    std::vector<std::pair<int32_t, int32_t>> at;
    for (int i = 0; i < pool.slotCount; ++i)
        if (pool.records[i].active) at.emplace_back(pool.records[i].x, pool.records[i].y);
    return at;
}

using Spots = std::vector<std::pair<int32_t, int32_t>>;

// The game as InProcessGame starts it, in the middle of a game with full
// ammunition, its clock at kNow and its generator at seed 1.
class GameWorld : public InProcessGame {
protected:
    static constexpr uint32_t kNow = 100000;

    void SetUp() override {
        InProcessGame::SetUp();
        if (HasFatalFailure()) return;
        progress = GameProgress{};
        progress.state = Playing;
        progress.bullets = 30;
        progress.magazines = 5;
        progress.shells = 5;
        progress.gameStartTime = kNow - 10000;
        session::OverrideVirtualTick(kNow);
        SeedRandom(1);
    }

    // A bunny hanging at x, y with its parachute 31 pixels above, as in play.
    static void PlaceBunny(int i, int32_t x, int32_t y) {
        Bunny& b = bunnies[i];
        b.active = 1;
        b.animSet = 0;
        b.x = x;
        b.y = y;
        b.fallSpeed = 1;
        b.tickCount = 0;
        b.frame = 0;
        b.lastFrame = 7;
        b.ticksPerFrame = 8;
        Parachute& p = parachutes[i + 1];
        p.active = 1;
        p.x = x;
        p.y = y - 31;
        p.fallSpeed = 1;
    }

    static void PlaceFallingBunny(int i, int32_t x, int32_t y) {
        PlaceBunny(i, x, y);
        parachutes[i + 1].active = 0;
        Bunny& b = bunnies[i];
        b.animSet = 1;
        b.fallSpeed = 2;
        b.lastFrame = 3;
        b.ticksPerFrame = 5;
    }

    // A crate hanging at x, y with its parachute 32 pixels above.
    static void PlaceCrate(int32_t x, int32_t y) {
        crate.active = 1;
        crate.x = x;
        crate.y = y;
        crate.fallSpeed = 1;
        parachutes[0].active = 1;
        parachutes[0].x = x;
        parachutes[0].y = y - 32;
        parachutes[0].fallSpeed = 1;
    }

    static void PlacePickup(int32_t x, int32_t y, int32_t kind, int32_t age) {
        pickup.active = 1;
        pickup.x = x;
        pickup.y = y;
        pickup.kind = kind;
        pickup.fallSpeed = 2;
        progress.pickupAge = age;
    }

    static void Hold(int button, bool down) { mouseState.rgbButtons[button] = down ? 0x80 : 0; }

    static void Aim(int32_t x, int32_t y) {
        aimX = x;
        aimY = y;
    }

    // One armed machine-gun shot at x, y.
    static void ShootAt(int32_t x, int32_t y) {
        Aim(x, y);
        progress.machineGunReady = 1;
        FireMachineGun();
    }

    // How many times a sound of the catalogue was started. Every sound loads
    // from the game's data, so one that did not is a failure, not a zero.
    static uint32_t Starts(SoundId id) {
        if (id < 0 || id >= kSoundSlots) {
            ADD_FAILURE() << "the sound did not load (id " << id << ")";
            return UINT32_MAX;
        }
        return soundStarts[id];
    }
};
