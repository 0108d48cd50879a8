/*
 * Checks the particle pool: how bursts fill its slots, how velocities and colours come from random
 * draws, how particles move, and when drawing drops them. Much of it rests on the global random
 * state: a test seeds it, repeats the expected draws by hand or counts them, and compares the
 * result with what the spawn code did, so the number and order of draws are part of the tested
 * behaviour. Pool tests build the trigonometry tables and empty the pool first, since bursts read
 * those tables. Drawing tests use a fixture with a back buffer and read the pixels back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/random.h"
#include "fresh_start.h"
#include "game/particles.h"
#include "in_process_game.h"

namespace {

// A seed whose first two draws throw a particle at `angle` degrees with `speed`.
uint32_t SeedFor(int32_t angle, int32_t speed) {
    // There is no upper bound: the search ends only if the pair can occur, so the angle must be 0
    // to 359 and the speed 2 to 5. The state is left two draws past the seed, so a caller must
    // seed again before spawning.
    for (uint32_t seed = 1;; ++seed) {
        SeedRandom(seed);
        int32_t a = Rand() % 360;
        int32_t s = Rand() % 4 + 2;
        if (a == angle && s == speed) return seed;
    }
}

// The random state after `draws` draws from `seed`.
uint32_t StateAfter(uint32_t seed, int draws) {
    // This overwrites the global random state, so a caller must read the state it wants to compare
    // before calling.
    SeedRandom(seed);
    for (int i = 0; i < draws; ++i) Rand();
    return randomState;
}

class ParticlesTest : public FreshStart {
protected:
    void SetUp() override {
        FreshStart::SetUp();
        BuildTrigTables();
        InitParticles();
    }
};

}  // namespace

TEST_F(ParticlesTest, TrigTablesUseTheGameOwnPiAndAreNotExactAtRightAngles) {
    EXPECT_EQ(sinTable[0], 0.0f);
    EXPECT_EQ(cosTable[0], 1.0f);
    EXPECT_EQ(sinTable[90], 1.0f);
    EXPECT_EQ(cosTable[90], static_cast<float>(std::cos(90 * 3.1415926535 * 0.005555555555555556)));
    // The shortened pi is about 9e-11 too small, so 90 degrees falls about 4.5e-11 short of a
    // right angle and the cosine is that much above zero. The error grows with the angle: about
    // 9e-11 at 180 and 1.35e-10 at 270.
    EXPECT_GT(cosTable[90], 4.4e-11f);
    EXPECT_LT(cosTable[90], 4.6e-11f);
    EXPECT_GT(sinTable[180], 8.9e-11f);
    EXPECT_LT(cosTable[270], -1.3e-10f);
    EXPECT_EQ(sinTable[30], static_cast<float>(std::sin(30 * 3.1415926535 * 0.005555555555555556)));
}

TEST_F(ParticlesTest, BurstsFillSlotsInOrderAndASeventhPlacesOnlySixteen) {
    SpawnParticleBurst(300, 200, 1, 1, 40);
    for (int i = 0; i < kParticleSlots; ++i) EXPECT_EQ(particles[i].active, i < 40 ? 1 : 0) << i;
    // Six bursts of 40 take 240 slots, which leaves 16 free for the seventh.
    for (int burst = 1; burst < 6; ++burst) SpawnParticleBurst(300, 200, 1, 1, 40);
    for (int i = 0; i < kParticleSlots; ++i) EXPECT_EQ(particles[i].active, i < 240 ? 1 : 0) << i;

    uint32_t before = randomState;
    SpawnParticleBurst(300, 200, 1, 1, 40);
    uint32_t after = randomState;
    for (int i = 0; i < kParticleSlots; ++i) EXPECT_EQ(particles[i].active, 1) << i;
    // Every particle of the burst makes its four draws; only the 16 that found
    // a slot draw a colour.
    EXPECT_EQ(after, StateAfter(before, 40 * 4 + 16));
}

TEST_F(ParticlesTest, BurstOfZeroOrNegativeCountDoesNothing) {
    SeedRandom(77);
    for (int32_t count : {0, -1, -40}) {
        SpawnParticleBurst(300, 200, 1, 1, count);
        EXPECT_EQ(randomState, 77u);
    }
    for (const Particle& p : particles) EXPECT_EQ(p.active, 0);
}

TEST_F(ParticlesTest, SpawnIntoAFullPoolDrawsNoNumber) {
    for (int i = 0; i < kParticleSlots; ++i) SpawnParticle(100, 100, 0, 0);
    uint32_t before = randomState;
    // The colour is drawn only once a free slot is found, so a full pool leaves the random
    // sequence untouched.
    SpawnParticle(100, 100, 0, 0);
    EXPECT_EQ(randomState, before);
}

TEST_F(ParticlesTest, BurstVelocitiesAreTruncatedTowardZero) {
    // Each velocity is the base 1 plus speed times cosine or sine, cut toward zero. In the 270
    // case the sum must be cut before it is rounded to a float, as the nearest float to 1 -
    // 6.7e-10 is 1 and would give 1, not 0. In the 240 case rounding down would give -2 and -4.
    struct Case {
        int32_t angle, speed, vx, vy;
    } cases[] = {
        {270, 5, 0, -4},  // cosine just below zero: 1 + 5 * -1.35e-10 truncates to 0
        {90, 3, 1, 4},    // straight down
        {240, 5, -1, -3}, // 1 + 5 * -0.5 = -1.5 gives -1; 1 + 5 * -0.866 = -3.33 gives -3
        {0, 2, 3, 1},
        {180, 4, -3, 1},
    };
    for (const Case& c : cases) {
        InitParticles();
        uint32_t seed = SeedFor(c.angle, c.speed);
        SeedRandom(seed);
        SpawnParticleBurst(300, 200, 1, 1, 1);
        EXPECT_EQ(particles[0].vx, static_cast<float>(c.vx)) << c.angle;
        EXPECT_EQ(particles[0].vy, static_cast<float>(c.vy)) << c.angle;
        EXPECT_EQ(particles[1].active, 0);
    }
}

TEST_F(ParticlesTest, BurstScattersAroundItsCentreWithAColourDraw) {
    SeedRandom(5);
    int32_t angle = Rand() % 360, speed = Rand() % 4 + 2;
    // The order matters: the vertical offset is drawn before the horizontal one, and the colour
    // last. Offsets run from -4 to 4 and colours from 0 to 3.
    int32_t dy = Rand() % 9 - 4, dx = Rand() % 9 - 4, color = Rand() % 4;
    (void)angle;
    (void)speed;
    SeedRandom(5);
    SpawnParticleBurst(300, 200, 1, 1, 1);
    EXPECT_EQ(particles[0].x, 300.0f + (float)dx);
    EXPECT_EQ(particles[0].y, 200.0f + (float)dy);
    EXPECT_EQ(particles[0].colorIndex, color);
}

TEST_F(ParticlesTest, MoveAddsVelocityThenGravityInFloats) {
    SpawnParticle(100, 50, 2, -3);
    particles[3] = Particle{2, 1.0f, 1.0f, 1.0f, 1.0f, 0};  // not 1: not live
    MoveParticles();
    EXPECT_EQ(particles[0].x, 102.0f);
    // The position moves by the old velocity, 50 - 3 = 47, and gravity changes the velocity only
    // afterwards, so it first shows in the position on the second move.
    EXPECT_EQ(particles[0].y, 47.0f);
    EXPECT_EQ(particles[0].vy, -3.0f + 0.02f);
    EXPECT_EQ(particles[0].vx, 2.0f);
    MoveParticles();
    EXPECT_EQ(particles[0].y, 47.0f + (-3.0f + 0.02f));
    EXPECT_EQ(particles[0].vy, (-3.0f + 0.02f) + 0.02f);
    EXPECT_EQ(particles[3].x, 1.0f);
}

// Drawing needs the back buffer.
class ParticleDrawTest : public InProcessGame {};

// A particle stays while x is from 10 to below 630 and y is above -1 and below 470. Plotting has
// the wider limits of the screen, so one that has left the band but is still on screen is drawn a
// last time and then dropped. The -0.5 row shows the cut toward zero: it lands on row 0 and stays.
TEST_F(ParticleDrawTest, BandEdgesDecideWhoStaysAndEveryOnScreenPositionIsPlotted) {
    struct Case {
        float x, y;
        int32_t staysActive;
        int32_t plotX, plotY;  // -1: nothing written
    } cases[] = {
        {9.9f, 100.0f, 0, 9, 100},
        {10.0f, 100.0f, 1, 10, 100},
        {629.9f, 100.0f, 1, 629, 100},
        {630.0f, 100.0f, 0, 630, 100},
        {100.0f, -0.5f, 1, 100, 0},
        {100.0f, 469.9f, 1, 100, 469},
        {100.0f, 470.0f, 0, 100, 470},
        {100.0f, -1.0f, 0, -1, -1},   // above the first row: not written
        {100.0f, 480.0f, 0, -1, -1},  // below the last row
        {-5.0f, 100.0f, 0, -1, -1},
        {700.0f, 100.0f, 0, -1, -1},
        {1e12f, -1e12f, 0, -1, -1},
    };
    for (const Case& c : cases) {
        InitParticles();
        // The fill value differs from the colour of index 0 in both display formats, so a plotted
        // pixel always stands out.
        FillAll(0x1234);
        particles[0] = Particle{1, c.x, c.y, 0.0f, 0.0f, 0};
        DrawParticles();
        EXPECT_EQ(particles[0].active, c.staysActive) << c.x << "," << c.y;
        int written = 0;
        uint16_t* pixels = nullptr;
        int32_t pitch = 0;
        ASSERT_TRUE(LockBackBuffer(&pixels, &pitch));
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                if (pixels[y * (pitch / 2) + x] != 0x1234) {
                    ++written;
                    EXPECT_EQ(x, c.plotX);
                    EXPECT_EQ(y, c.plotY);
                }
        UnlockBackBuffer();
        EXPECT_EQ(written, c.plotX < 0 ? 0 : 1) << c.x << "," << c.y;
        // Gone from the pool: not drawn again.
        if (!c.staysActive && c.plotX >= 0) {
            FillAll(0x1234);
            DrawParticles();
            EXPECT_EQ(PixelAt(c.plotX, c.plotY), 0x1234);
        }
    }
}

TEST_F(ParticleDrawTest, ColoursComeFromTheTableOfTheDisplayFormat) {
    const uint16_t rgb565[4] = {0xF800, 0x2B01, 0xB300, 0xF900};
    // These are table values, not conversions of the 565 ones: the first three match a plain
    // conversion, but the last has red 30 where converting 0xF900 would give 31.
    const uint16_t rgb555[4] = {0x7C00, 0x1581, 0x5980, 0x7880};
    for (int32_t format : {0, 1}) {
        isRgb555 = format;
        InitParticles();
        for (int32_t i = 0; i < 4; ++i) particles[i] = Particle{1, 20.0f + (float)i, 30.0f, 0.0f, 0.0f, i};
        DrawParticles();
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(PixelAt(20 + i, 30), format ? rgb555[i] : rgb565[i]) << format << " " << i;
    }
}

TEST_F(ParticleDrawTest, TitleFramesNeitherMoveNorDrawParticles) {
    SpawnParticle(200, 300, 1, 1);
    Particle before = particles[0];
    progress.state = Title;
    RunTitleFrame();
    EXPECT_EQ(particles[0].x, before.x);
    EXPECT_EQ(particles[0].y, before.y);
    EXPECT_EQ(particles[0].vy, before.vy);
    progress.state = GameOver;
    progress.gameOverTime = 1000;
    RunGameOverFrame();
    // The same particle takes one step here, so its standing still in the title frame was due to
    // the state and not to the particle being dead.
    EXPECT_EQ(particles[0].x, before.x + 1);
    EXPECT_EQ(particles[0].vy, before.vy + 0.02f);
}
