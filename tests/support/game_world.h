// The real game set up in-process on the headless platform, with the world
// emptied before every test, so a test can place bunnies, crates and pickups
// exactly where it needs them and call the game's operations directly.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>

#include "app/app.h"
#include "audio/sound_bank.h"
#include "audio/sound_catalogue.h"
#include "core/fatal_error.h"
#include "core/random.h"
#include "fresh_start.h"
#include "game/bunnies.h"
#include "game/crate.h"
#include "game/effects.h"
#include "game/particles.h"
#include "game/states.h"
#include "game/weapons.h"
#include "headless_run.h"
#include "input/mouse.h"
#include "session/headless.h"
#include "session/session.h"
#include "session/devices.h"

// The game's generator, stepped on a copy of its state.
struct RandomReplay {
    uint32_t state;
    int32_t Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int32_t>((state >> 16) & 0x7FFF);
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

inline int ActiveCount(const EffectPool& pool) {
    int n = 0;
    for (int i = 0; i < pool.slotCount; ++i) n += pool.records[i].active;
    return n;
}

// The active records of a pool as (x, y) pairs, in slot order.
inline std::vector<std::pair<int32_t, int32_t>> ActiveAt(const EffectPool& pool) {
    std::vector<std::pair<int32_t, int32_t>> at;
    for (int i = 0; i < pool.slotCount; ++i)
        if (pool.records[i].active) at.emplace_back(pool.records[i].x, pool.records[i].y);
    return at;
}

using Spots = std::vector<std::pair<int32_t, int32_t>>;

class GameWorld : public FreshStart {
protected:
    static constexpr uint32_t kNow = 100000;

    void SetUp() override {
        FreshStart::SetUp();
        static const std::filesystem::path data = CopyOfGameData("world");
        ASSERT_EQ(chdir(data.c_str()), 0);
        session::LaunchOptions options;
        options.headless = true;
        const char* why = nullptr;
        ASSERT_TRUE(session::StartSession(options, &why)) << (why ? why : "");
        mainWindow = session::CreateMainWindow("Lopstrike");
        GameInit();  // the pools come out of it empty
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
