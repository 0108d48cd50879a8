// Runs the real game in-process on the headless platform, for tests that set
// the game's globals directly and call one frame function at a time.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/app.h"
#include "audio/sound_bank.h"
#include "game/bunnies.h"
#include "game/crate.h"
#include "game/effects.h"
#include "game/particles.h"
#include "game/random.h"
#include "game/states.h"
#include "graphics/display.h"
#include "headless_run.h"
#include "platform/headless.h"
#include "platform/platform.h"

// Base for tests that share one running game. Start-up happens once, and SetUp then rewinds the
// globals listed there; a test that changes other globals has to restore them itself.
class InProcessGame : public ::testing::Test {
protected:
    // The platform and GameInit run once per test program; every test then
    // starts from the state GameInit left.
    static void SetUpTestSuite() {
        // GoogleTest calls this for each suite that uses the fixture, so the flag keeps a second
        // suite from starting the platform again.
        static bool started = false;
        if (started) return;
        started = true;
        DataDir() = CopyOfGameData("inproc");
        std::filesystem::current_path(DataDir());
        plat::LaunchOptions options;
        options.headless = true;
        const char* whyNot = "";
        ASSERT_TRUE(plat::StartPlatform(options, &whyNot)) << whyNot;
        mainWindow = plat::CreateMainWindow("Lopstrike");
        // The clock is fixed before GameInit, so times taken during start-up are the same on every
        // run.
        plat::OverrideVirtualTick(1000);
        GameInit();
        // Snapshots taken right after GameInit, which SetUp copies back before every test.
        Fresh() = progress;
        FreshRgb555() = isRgb555;
    }

    void SetUp() override {
        // A test may have moved to another directory, and the removals below use relative names.
        std::filesystem::current_path(DataDir());
        // Passing an error code keeps a failed removal from throwing and ending the test.
        std::error_code ignored;
        std::filesystem::remove_all("hiscore.dat", ignored);
        std::filesystem::remove_all("hiscore.dat.new", ignored);
        progress = Fresh();
        isRgb555 = FreshRgb555();
        quitRequested = 0;
        fatalMessageCount = 0;
        InitParticles();
        for (EffectPool* pool : allEffectPools) InitEffectPool(*pool);
        InitBunnies();
        InitBunnyParachutes();
        InitCrateParachute();
        InitCrate();
        InitPickup();
        std::memset(soundStarts, 0, sizeof soundStarts);
        // A fixed seed makes each test draw the same random numbers whichever tests ran before it.
        SeedRandom(1);
        plat::OverrideVirtualTick(1000);
    }

    // Function-local statics let this header hold shared state without a separate definition in a
    // source file.
    static std::filesystem::path& DataDir() {
        static std::filesystem::path dir;
        return dir;
    }
    static GameProgress& Fresh() {
        static GameProgress p;
        return p;
    }
    static int32_t& FreshRgb555() {
        static int32_t v;
        return v;
    }

    // The back buffer's pixel at (x, y).
    static uint16_t PixelAt(int32_t x, int32_t y) {
        uint16_t* pixels = nullptr;
        int32_t pitch = 0;
        // A failed lock reads as 0, which a caller cannot tell from a black pixel.
        if (!LockBackBuffer(&pixels, &pitch)) return 0;
        uint16_t v = pixels[y * (pitch / 2) + x];
        UnlockBackBuffer();
        return v;
    }
    static void SetPixel(int32_t x, int32_t y, uint16_t v) {
        uint16_t* pixels = nullptr;
        int32_t pitch = 0;
        if (!LockBackBuffer(&pixels, &pitch)) return;
        // The pitch is in bytes, so it is halved to step in 16-bit pixels.
        pixels[y * (pitch / 2) + x] = v;
        UnlockBackBuffer();
    }
    static void FillAll(uint16_t v) {
        uint16_t* pixels = nullptr;
        int32_t pitch = 0;
        if (!LockBackBuffer(&pixels, &pitch)) return;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x) pixels[y * (pitch / 2) + x] = v;
        UnlockBackBuffer();
    }
    static int CountActive(const EffectPool& pool) {
        int n = 0;
        // Adds up the flags themselves, so the result is a count only while active is 0 or 1.
        for (int32_t i = 0; i < pool.slotCount; ++i) n += pool.records[i].active;
        return n;
    }
    static int CountParticles() {
        int n = 0;
        for (const Particle& p : particles) n += p.active;
        return n;
    }
};
