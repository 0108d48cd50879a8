// The cost of one frame of each screen, beside one copy of the back buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/app.h"
#include "bench/bench_game.h"
#include "game/bunnies.h"
#include "game/crate.h"
#include "game/effects.h"
#include "game/hud.h"
#include "game/particles.h"
#include "game/states.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "platform/blit.h"
#include "session/headless.h"

namespace {

// The whole world of a busy moment, kept so that every iteration starts from it.
struct World {
    Bunny bunnies[kBunnySlots];
    Parachute parachutes[kParachuteSlots];
    SupplyCrate crate;
    AmmoPickup pickup;
    AnimSprite effects[kEffectPoolCount][kMaxEffectSlots];
    Particle particles[kParticleSlots];
    GameProgress progress;
    uint32_t randomState;
};

World saved;

void Save() {
    std::memcpy(saved.bunnies, bunnies, sizeof bunnies);
    std::memcpy(saved.parachutes, parachutes, sizeof parachutes);
    saved.crate = crate;
    saved.pickup = pickup;
    for (int p = 0; p < kEffectPoolCount; ++p)
        std::memcpy(saved.effects[p], allEffectPools[p]->records, sizeof saved.effects[p]);
    std::memcpy(saved.particles, particles, sizeof particles);
    saved.progress = progress;
}

void Restore() {
    std::memcpy(bunnies, saved.bunnies, sizeof bunnies);
    std::memcpy(parachutes, saved.parachutes, sizeof parachutes);
    crate = saved.crate;
    pickup = saved.pickup;
    for (int p = 0; p < kEffectPoolCount; ++p)
        std::memcpy(allEffectPools[p]->records, saved.effects[p], sizeof saved.effects[p]);
    std::memcpy(particles, saved.particles, sizeof particles);
    progress = saved.progress;
}

constexpr uint32_t kNow = 100000;

// Ten hanging bunnies with their parachutes, the crate on its parachute, the
// pickup, every effect record running and all 256 particles in flight.
void BuildBusyWorld(GameState state) {
    session::OverrideVirtualTick(kNow);
    for (int i = 0; i < kBunnySlots; ++i) {
        Bunny& b = bunnies[i];
        b.active = 1;
        b.animSet = 0;
        b.fallSpeed = 1;
        b.x = 20 + i * 60;
        b.y = 40 + (i * 37) % 300;
        b.frame = i % 8;
        b.tickCount = 0;
        parachutes[i + 1].active = 1;
        parachutes[i + 1].x = b.x;
        parachutes[i + 1].y = b.y - 31;
        parachutes[i + 1].fallSpeed = 1;
    }
    crate.active = 1;
    crate.x = 300;
    crate.y = 120;
    crate.fallSpeed = 1;
    parachutes[0] = {1, 300, 88, 1, parachutes[0].picture};
    pickup.active = 1;
    pickup.kind = 1;
    pickup.x = 420;
    pickup.y = 200;
    pickup.fallSpeed = 2;
    for (int p = 0; p < kEffectPoolCount; ++p) {
        EffectPool& pool = *allEffectPools[p];
        for (int r = 0; r < pool.slotCount; ++r) {
            AnimSprite& a = pool.records[r];
            a.active = 1;
            a.x = 10 + (p * 53 + r * 61) % 500;
            a.y = 30 + (p * 31 + r * 43) % 330;
            a.frame = 0;
            a.tickCount = 0;
            a.fallSpeed = pool.falls ? 2 : 0;
        }
    }
    for (int i = 0; i < kParticleSlots; ++i) {
        Particle& q = particles[i];
        q.active = 1;
        q.x = 40.0f + float((i * 13) % 560);
        q.y = 40.0f + float((i * 29) % 380);
        q.vx = float(i % 7) - 3.0f;
        q.vy = float(i % 5) - 2.0f;
        q.colorIndex = i % 4;
    }
    progress.state = state;
    progress.gameStartTime = kNow - 5000;  // the banner is done, the guns are free
    progress.clockTickTime = kNow - 500;
    progress.bannerDone = 1;
    progress.pickupAge = 25;
    progress.gameOverTime = kNow - 9000;  // every statistics line is up
    progress.gameOverSongStarted = 1;
    Save();
}

void BM_ScreenCopy(benchmark::State& state) {
    static std::vector<uint16_t> from(640 * 480, 0x1234), to(640 * 480);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void BM_TitleFrame(benchmark::State& state) {
    if (!StartBenchGame()) return state.SkipWithError("the game did not start");
    session::OverrideVirtualTick(kNow);
    progress.state = Title;
    for (auto _ : state) RunTitleFrame();
}

void BM_BusyPlayingFrame(benchmark::State& state) {
    if (!StartBenchGame()) return state.SkipWithError("the game did not start");
    BuildBusyWorld(Playing);
    for (auto _ : state) {
        Restore();
        RunPlayingFrame();
    }
    progress.state = Title;
}

// The busy Playing frame with the keyed blits and the fill forced onto one path.
void BM_BusyPlayingFrameOn(benchmark::State& state, plat::PixelPath path) {
    if (!StartBenchGame()) return state.SkipWithError("the game did not start");
    if (!plat::SetPixelPath(path)) return state.SkipWithError("the processor lacks this path");
    BuildBusyWorld(Playing);
    for (auto _ : state) {
        Restore();
        RunPlayingFrame();
    }
    plat::SetPixelPath(plat::FastestPixelPath());
    progress.state = Title;
}

// Only the keyed blits of that frame: every sprite, effect and HUD text of the
// busy world, drawn over the background, on one path.
void BM_BusySpritesOn(benchmark::State& state, plat::PixelPath path) {
    if (!StartBenchGame()) return state.SkipWithError("the game did not start");
    if (!plat::SetPixelPath(path)) return state.SkipWithError("the processor lacks this path");
    BuildBusyWorld(Playing);
    DrawBackground();
    for (auto _ : state) {
        DrawBunnies();
        DrawBunnyParachutes();
        DrawCrateParachute();
        for (EffectPool* pool : allEffectPools) DrawEffectPool(*pool);
        DrawCrate();
        DrawPickup();
        DrawHud();
    }
    plat::SetPixelPath(plat::FastestPixelPath());
    progress.state = Title;
}

void BM_GameOverFrame(benchmark::State& state) {
    if (!StartBenchGame()) return state.SkipWithError("the game did not start");
    BuildBusyWorld(GameOver);
    for (auto _ : state) {
        Restore();
        RunGameOverFrame();
    }
    progress.state = Title;
}

// The pieces of a frame, to see where its time goes.
void BM_Piece(benchmark::State& state, void (*piece)()) {
    if (!StartBenchGame()) return state.SkipWithError("the game did not start");
    for (auto _ : state) piece();
}

void TitleText() {
    for (const TitleLine& line : titleLines) DrawFontText(line.text, line.x, line.y, line.length);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Piece, fill, FillBackBuffer);
BENCHMARK_CAPTURE(BM_Piece, background, DrawBackground);
BENCHMARK_CAPTURE(BM_Piece, title_picture, DrawTitlePicture);
BENCHMARK_CAPTURE(BM_Piece, title_text, TitleText);
BENCHMARK(BM_ScreenCopy);
BENCHMARK(BM_TitleFrame);
BENCHMARK(BM_BusyPlayingFrame);
BENCHMARK(BM_GameOverFrame);
BENCHMARK_CAPTURE(BM_BusyPlayingFrameOn, avx2, plat::PixelPath::kAvx2);
BENCHMARK_CAPTURE(BM_BusyPlayingFrameOn, sse2, plat::PixelPath::kSse2);
BENCHMARK_CAPTURE(BM_BusyPlayingFrameOn, plain, plat::PixelPath::kPlain);
BENCHMARK_CAPTURE(BM_BusySpritesOn, avx2, plat::PixelPath::kAvx2);
BENCHMARK_CAPTURE(BM_BusySpritesOn, sse2, plat::PixelPath::kSse2);
BENCHMARK_CAPTURE(BM_BusySpritesOn, plain, plat::PixelPath::kPlain);
