// The one fixture that runs the real game in-process on the headless
// platform, for tests that set the game's globals directly and call one frame
// function at a time (game_world.h adds a game in play on top of it).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "audio/sound_bank.h"
#include "core/fatal_error.h"
#include "core/random.h"
#include "fresh_start.h"
#include "game/bunnies.h"
#include "game/crate.h"
#include "game/effects.h"
#include "game/particles.h"
#include "game/states.h"
#include "graphics/display.h"
#include "session/headless.h"
#include "session/session.h"
#include "session/devices.h"
#include "temp_files.h"

class InProcessGame : public FreshStart {
protected:
    // Every test starts the game as the program does: the headless platform,
    // the window and GameInit, in a data folder that holds only the game's data.
    void SetUp() override {
        FreshStart::SetUp();
        if (DataDir().empty()) DataDir() = CopyOfGameData("inproc");
        KeepOnlyTheGameData(DataDir());
        std::filesystem::current_path(DataDir());
        session::LaunchOptions options;
        options.headless = true;
        const char* whyNot = "";
        ASSERT_TRUE(session::StartSession(options, &whyNot)) << whyNot;
        mainWindow = session::CreateMainWindow("Lopstrike");
        session::OverrideVirtualTick(1000);
        GameInit();
        Fresh() = progress;
        FreshRgb555() = isRgb555;
    }

    // What a test wrote into the data folder (a high score, a folder in its
    // place) goes before the next test.
    static void KeepOnlyTheGameData(const std::filesystem::path& dir) {
        std::vector<std::filesystem::path> written;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name != "gfx" && name != "sfx" && name != "music") written.push_back(entry.path());
        }
        for (const auto& path : written) std::filesystem::remove_all(path);
    }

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

    // A back buffer that cannot be locked fails the test, rather than reading
    // as zeros that an expectation might accept.
    static bool LockForTest(uint16_t** pixels, int32_t* pitch) {
        if (LockBackBuffer(pixels, pitch)) return true;
        ADD_FAILURE() << "the back buffer cannot be locked";
        return false;
    }

    // The back buffer's pixel at (x, y).
    static uint16_t PixelAt(int32_t x, int32_t y) {
        uint16_t* pixels = nullptr;
        int32_t pitch = 0;
        if (!LockForTest(&pixels, &pitch)) return 0;
        uint16_t v = pixels[y * (pitch / 2) + x];
        UnlockBackBuffer();
        return v;
    }
    static void SetPixel(int32_t x, int32_t y, uint16_t v) {
        uint16_t* pixels = nullptr;
        int32_t pitch = 0;
        if (!LockForTest(&pixels, &pitch)) return;
        pixels[y * (pitch / 2) + x] = v;
        UnlockBackBuffer();
    }
    static void FillAll(uint16_t v) {
        uint16_t* pixels = nullptr;
        int32_t pitch = 0;
        if (!LockForTest(&pixels, &pitch)) return;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x) pixels[y * (pitch / 2) + x] = v;
        UnlockBackBuffer();
    }
    static int CountActive(const EffectPool& pool) {
        int n = 0;
        for (int32_t i = 0; i < pool.slotCount; ++i) n += pool.records[i].active;
        return n;
    }
    static int CountParticles() {
        int n = 0;
        for (const Particle& p : particles) n += p.active;
        return n;
    }
};
