// Redrawing only what changed must give the frame a whole copy gives, pixel
// for pixel. Random busy frames are drawn twice each: once on the game's back
// buffer, which carries its record from frame to frame, and once more, from
// the same state, on a second back buffer with every background a whole copy.
// Some frames draw again what the one before drew, in full, in part or with
// more, as the title screen does.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/hud.h"
#include "in_process_game.h"
#include "graphics/font.h"
#include "graphics/redraw.h"
#include "platform/display.h"

namespace {

constexpr int32_t kPixels = 640 * 480;

enum class Kind { kPlaying, kTitle, kGameOver };

// Everything one frame draws, made again from its seed for the second drawing.
struct FrameRecipe {
    uint32_t seed;
    Kind kind;
    bool otherBackground;  // the second background picture
    bool foreignLock;      // pixels written through a plain lock after the frame
    bool crowd;            // text over most of the screen
    bool drawNothing;      // the background alone
    bool particles;        // single pixels, which no frame after can repeat
    int32_t blits;         // how many of the random blits
};

int32_t Around(std::mt19937& rng, int32_t low, int32_t high) {
    // Past the edges too, by up to a picture's size.
    return std::uniform_int_distribution<int32_t>(low - 140, high + 40)(rng);
}

void RandomWorld(std::mt19937& rng) {
    auto coin = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
    for (Bunny& b : bunnies) {
        b.active = coin(70);
        b.animSet = coin(50) ? 1 : 0;
        b.x = Around(rng, 0, 640);
        b.y = Around(rng, 0, 480);
        b.frame = std::uniform_int_distribution<int32_t>(0, b.animSet ? 3 : 7)(rng);
    }
    for (Parachute& p : parachutes) {
        p.active = coin(50);
        p.x = Around(rng, 0, 640);
        p.y = Around(rng, 0, 480);
    }
    crate.active = coin(40);
    crate.x = Around(rng, 0, 640);
    crate.y = Around(rng, 0, 480);
    pickup.active = coin(40);
    pickup.kind = coin(50);
    pickup.x = Around(rng, 0, 640);
    pickup.y = Around(rng, 0, 480);
    for (EffectPool* pool : allEffectPools)
        for (int32_t i = 0; i < pool->slotCount; ++i) {
            AnimSprite& a = pool->records[i];
            a.active = coin(40);
            a.x = Around(rng, 0, 640);
            a.y = Around(rng, 0, 480);
            a.frame = std::uniform_int_distribution<int32_t>(0, a.lastFrame > 0 ? a.lastFrame : 0)(rng);
        }
    for (Particle& p : particles) {
        p.active = coin(60);
        p.x = static_cast<float>(std::uniform_int_distribution<int32_t>(-20, 660)(rng));
        p.y = static_cast<float>(std::uniform_int_distribution<int32_t>(-20, 500)(rng));
        p.colorIndex = std::uniform_int_distribution<int32_t>(0, 3)(rng);
    }
    progress.bullets = std::uniform_int_distribution<int32_t>(0, 30)(rng);
    progress.magazines = std::uniform_int_distribution<int32_t>(0, 9)(rng);
    progress.shells = std::uniform_int_distribution<int32_t>(0, 9)(rng);
    progress.bodyCount = std::uniform_int_distribution<int32_t>(0, 999)(rng);
}

void RandomText(std::mt19937& rng, int32_t lines) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.!?* -";
    char text[48];
    for (int32_t l = 0; l < lines; ++l) {
        const int32_t length = std::uniform_int_distribution<int32_t>(1, 46)(rng);
        for (int32_t i = 0; i < length; ++i)
            text[i] = kLetters[std::uniform_int_distribution<size_t>(0, sizeof kLetters - 2)(rng)];
        DrawFontText(text, Around(rng, 0, 640), Around(rng, 0, 480), length);
    }
}

// Sheet pictures anywhere, some stretched or squeezed.
void RandomBlits(std::mt19937& rng, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t w = std::uniform_int_distribution<int32_t>(1, 64)(rng);
        const int32_t h = std::uniform_int_distribution<int32_t>(1, 64)(rng);
        const int32_t sx = std::uniform_int_distribution<int32_t>(0, 640 - w)(rng);
        const int32_t sy = std::uniform_int_distribution<int32_t>(0, 480 - h)(rng);
        blitSource = ScreenRect{sx, sy, sx + w, sy + h};
        int32_t x = Around(rng, 0, 640), y = Around(rng, 0, 480);
        if (i > 0 && std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
            // On the row of the one before, touching or over it, as glyphs are,
            // of its height or not.
            y = blitDest.top;
            x = blitDest.right - std::uniform_int_distribution<int32_t>(0, 8)(rng);
        }
        const bool scaled = std::uniform_int_distribution<int>(0, 3)(rng) == 0;
        blitDest = ScreenRect{x, y, x + (scaled ? w * 2 : w), y + (scaled ? h / 2 + 1 : h)};
        BlitSprite();
    }
}

void DrawFrame(const FrameRecipe& f, plat::Surface* mainBackground, plat::Surface* otherBackground) {
    std::mt19937 rng(f.seed);
    RandomWorld(rng);
    backgroundSurface = f.otherBackground ? otherBackground : mainBackground;
    // Frames of the background alone, title picture and all, and particles
    // on the title: no screen of the game draws them, but each must still
    // come out as after a whole copy.
    if (f.kind == Kind::kTitle) {
        FillBackBuffer();
        if (!f.drawNothing) DrawTitlePicture();
    } else {
        DrawBackground();
    }
    if (!f.drawNothing) {
        if (f.particles) DrawParticles();
        if (f.kind != Kind::kTitle) {
            if (f.kind == Kind::kPlaying) {
                DrawBunnies();
                DrawBunnyParachutes();
                DrawCrateParachute();
            }
            for (EffectPool* pool : allEffectPools) DrawEffectPool(*pool);
            if (f.kind == Kind::kPlaying) {
                DrawCrate();
                DrawPickup();
                DrawHud();
            }
        }
        RandomBlits(rng, f.blits);
        RandomText(rng, f.crowd ? 400 : (f.kind == Kind::kTitle ? 30 : 6));
    }
    if (f.foreignLock) {
        uint16_t* pixels = nullptr;
        int32_t pitch = 0;
        ASSERT_TRUE(LockBackBuffer(&pixels, &pitch));
        for (int32_t i = 0; i < 50; ++i)
            pixels[std::uniform_int_distribution<int32_t>(0, kPixels - 1)(rng)] = static_cast<uint16_t>(rng());
        UnlockBackBuffer();
    }
}

class RedrawTest : public InProcessGame {
protected:
    void SetUp() override {
        InProcessGame::SetUp();
        ASSERT_NE(backgroundSurface, nullptr);
        ASSERT_NE(spriteSheet, nullptr);
        mainBack = backBuffer;
        other = NoiseSurface(7);
        referenceBack = plat::CreateOffscreenSurface(directDraw, 640, 480);
        const ScreenRect screen{0, 0, 640, 480};
        referenceClipper = AttachClipList(referenceBack, &screen, 1);
        ASSERT_NE(referenceClipper, nullptr);
    }
    void TearDown() override {
        backBuffer = mainBack;
        plat::ReleaseSurface(other);
        plat::ReleaseSurface(referenceBack);
        plat::ReleaseClipper(referenceClipper);
        InProcessGame::TearDown();
    }

    plat::Surface* NoiseSurface(uint32_t seed) {
        plat::Surface* s = plat::CreateOffscreenSurface(directDraw, 640, 480);
        uint16_t* pixels = nullptr;
        int32_t pitch = 0;
        EXPECT_TRUE(plat::LockSurface(s, &pixels, &pitch, nullptr));
        std::mt19937 rng(seed);
        for (int32_t i = 0; i < kPixels; ++i) pixels[i] = static_cast<uint16_t>(rng());
        plat::UnlockSurface(s);
        return s;
    }

    // Draws the frame both ways and compares them; false after the first
    // frame that differs.
    bool DrawBothWays(const FrameRecipe& f, uint32_t number) {
        plat::Surface* mainBackground = backgroundSurface;
        redrawWhole = 0;
        DrawFrame(f, mainBackground, other);
        if (number % 2) {
            EXPECT_TRUE(ReadBackBuffer(restored.data(), kPixels));
        } else {
            // As a screenshot sees it: after the frame is presented, straight
            // from the surface.
            PresentFrame();
            uint16_t* pixels = nullptr;
            int32_t pitch = 0;
            EXPECT_TRUE(plat::LockSurface(backBuffer, &pixels, &pitch, nullptr));
            std::copy(pixels, pixels + kPixels, restored.begin());
            plat::UnlockSurface(backBuffer);
        }

        // The same frame on the second back buffer, from a whole copy; the
        // game's back buffer and its record are left as the frame left them.
        const RedrawRecord kept = redrawRecord;
        backBuffer = referenceBack;
        redrawWhole = 1;
        DrawFrame(f, mainBackground, other);
        EXPECT_TRUE(ReadBackBuffer(whole.data(), kPixels));
        redrawWhole = 0;
        backBuffer = mainBack;
        redrawRecord = kept;
        backgroundSurface = mainBackground;

        for (size_t i = 0; i < restored.size(); ++i)
            if (restored[i] != whole[i]) {
                ADD_FAILURE() << "frame " << number << " differs first at (" << i % 640 << ", " << i / 640
                              << "): " << restored[i] << " against " << whole[i];
                return false;
            }
        return true;
    }

    plat::Surface* mainBack = nullptr;
    plat::Surface* other = nullptr;
    plat::Surface* referenceBack = nullptr;
    plat::Clipper* referenceClipper = nullptr;
    std::vector<uint16_t> restored = std::vector<uint16_t>(kPixels), whole = std::vector<uint16_t>(kPixels);
};

TEST_F(RedrawTest, RandomBusyFramesComeOutAsAfterAWholeCopy) {
    std::mt19937 plan(2024);
    auto percent = [&](int p) { return std::uniform_int_distribution<int>(0, 99)(plan) < p; };
    const std::string shot = (std::filesystem::temp_directory_path() / "lopstrike_redraw_shot.bmp").string();
    Kind kind = Kind::kTitle;
    bool otherBackground = false;
    const uint32_t restoresBefore = redrawRecord.restores, repeatsBefore = redrawRecord.repeats,
                   blocksBefore = redrawRecord.blockRestores;
    FrameRecipe last{};
    for (uint32_t frame = 1; frame <= 400; ++frame) {
        // Runs of frames in one state, as the game has them.
        if (percent(4)) kind = static_cast<Kind>(std::uniform_int_distribution<int>(0, 2)(plan));
        if (percent(5)) otherBackground = !otherBackground;
        FrameRecipe f{static_cast<uint32_t>(plan()), kind, otherBackground, percent(3), percent(3),
                      percent(5), percent(50), 30};
        if (frame > 1 && percent(40)) {
            // The last frame again: whole, cut short or drawing more.
            f = last;
            if (percent(30)) f.blits = std::uniform_int_distribution<int32_t>(0, 40)(plan);
            if (percent(30)) f.particles = false;
            f.foreignLock = percent(20);
            if (percent(15)) f.drawNothing = true;
        }
        last = f;
        if (!DrawBothWays(f, frame)) break;
        if (percent(5)) {
            ASSERT_TRUE(plat::WriteSurfaceBmp(backBuffer, shot.c_str()));
        }
    }
    std::filesystem::remove(shot);
    // Most frames were restored or repeated, not copied whole.
    EXPECT_GT(redrawRecord.restores - restoresBefore, 150u);
    EXPECT_GT(redrawRecord.repeats - repeatsBefore, 30u);
    // Some after frames whose parts overlap over more than half the screen.
    EXPECT_GT(redrawRecord.blockRestores - blocksBefore, 0u);
}

// After a frame of a few sprites, what the next background step does when
// something happened in between.
TEST_F(RedrawTest, AnythingTheRecordCannotVouchForMakesTheNextBackgroundWhole) {
    struct Case {
        const char* what;
        void (*between)(plat::Surface* other);
        bool restores;
    };
    const Case cases[] = {
        {"nothing", [](plat::Surface*) {}, true},
        {"a screenshot", [](plat::Surface*) { plat::WriteSurfaceBmp(backBuffer, "/dev/null"); }, true},
        {"a lock of the back buffer",
         [](plat::Surface*) {
             uint16_t* p = nullptr;
             int32_t pitch = 0;
             if (LockBackBuffer(&p, &pitch)) UnlockBackBuffer();
         },
         false},
        {"another background", [](plat::Surface* second) { backgroundSurface = second; }, false},
        {"pictures loaded again",  // most likely where the old ones were
         [](plat::Surface*) {
             for (plat::Surface** picture : {&backgroundSurface, &spriteSheet, &titleSurface})
                 plat::ReleaseSurface(*picture);
             LoadPictures();
             SetupColorKeys();
         },
         false},
        {"text over most of the screen",
         [](plat::Surface*) {
             for (int32_t y = 0; y < 480; y += 12) DrawFontText("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", 0, y, 58);
         },
         false},
        {"more parts than the record holds",
         [](plat::Surface*) {
             for (int32_t i = 0; i <= kRedrawRects; ++i) {
                 blitSource = ScreenRect{0, 0, 1, 1};
                 blitDest = ScreenRect{(i * 2) % 640, (i * 2) / 640 * 2, (i * 2) % 640 + 1, (i * 2) / 640 * 2 + 1};
                 BlitSprite();
             }
         },
         false},
        {"every background whole", [](plat::Surface*) { redrawWhole = 1; }, false},
    };
    for (const Case& c : cases) {
        plat::Surface* mainBackground = backgroundSurface;
        std::mt19937 rng(5);
        DrawBackground();
        RandomBlits(rng, 10);
        c.between(other);
        const uint32_t wholeBefore = redrawRecord.wholeCopies;
        DrawBackground();
        RandomBlits(rng, 1);  // not what the frame before drew: the background is laid now
        EXPECT_EQ(redrawRecord.wholeCopies == wholeBefore, c.restores) << c.what;
        redrawWhole = 0;
        if (backgroundSurface == other) backgroundSurface = mainBackground;
    }
}

// Parts that overlap over more than half the screen go back by the blocks of
// 32 pixels they touch: parts that reach a single pixel into a block, at
// either side, must take that block with them.
TEST_F(RedrawTest, OverlappingPartsGoBackWithEveryBlockTheyTouch) {
    plat::Surface* noise = NoiseSurface(9);  // no key: every pixel is drawn
    const uint32_t blocksBefore = redrawRecord.blockRestores;
    for (plat::Surface* buffer : {mainBack, referenceBack}) {
        backBuffer = buffer;
        redrawWhole = buffer == referenceBack ? 1 : 0;
        DrawBackground();
        for (int32_t i = 0; i < 120; ++i) {
            const int32_t block = 32 * (i % 20), top = (i * 7) % 136;
            // From a block's first pixel to one past its end, or from the pixel
            // before a block to its first.
            const int32_t left = i % 3 ? block : std::max(0, block - 1), width = i % 3 ? 33 : 2;
            DrawKeyedPicture(DrawnPicture{noise, left, top, std::min(640, left + width), top + 96, i, i,
                                          i + std::min(640, left + width) - left, i + 96});
        }
        DrawBackground();
        ASSERT_TRUE(ReadBackBuffer(buffer == mainBack ? restored.data() : whole.data(), kPixels));
    }
    backBuffer = mainBack;
    redrawWhole = 0;
    EXPECT_EQ(redrawRecord.blockRestores - blocksBefore, 1u);
    EXPECT_TRUE(restored == whole);
    plat::ReleaseSurface(noise);
}

// A frame that draws the last frame's pictures but one, changed in a single
// number or in its picture, is no repeat.
TEST_F(RedrawTest, APictureChangedInOneNumberIsNoRepeat) {
    const DrawnPicture first{spriteSheet, 100, 100, 132, 132, 1, 1, 33, 33};
    for (int32_t field = 0; field <= 8; ++field) {
        DrawnPicture changed = first;
        int32_t* numbers[] = {&changed.left, &changed.top, &changed.right, &changed.bottom,
                              &changed.fromLeft, &changed.fromTop, &changed.fromRight, &changed.fromBottom};
        if (field < 8) *numbers[field] += 7;
        else changed.picture = titleSurface;
        for (const DrawnPicture& second : {first, changed}) {
            for (plat::Surface* buffer : {mainBack, referenceBack}) {
                backBuffer = buffer;
                redrawWhole = buffer == referenceBack ? 1 : 0;
                for (const DrawnPicture& d : {first, first, second}) {  // three frames
                    DrawBackground();
                    blitDest = ScreenRect{40, 40, 72, 72};
                    blitSource = ScreenRect{67, 232, 99, 264};
                    BlitSprite();
                    DrawKeyedPicture(d);
                }
                ASSERT_TRUE(ReadBackBuffer(buffer == mainBack ? restored.data() : whole.data(), kPixels));
            }
            backBuffer = mainBack;
            redrawWhole = 0;
            EXPECT_TRUE(restored == whole) << "field " << field;
        }
    }
}

}  // namespace
