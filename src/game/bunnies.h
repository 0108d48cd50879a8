// Bunnies and their parachutes (parachute slot 0 belongs to the supply crate).
#pragma once
#include <cstdint>

#include "graphics/display.h"

// One slot of the bunny table; the pictures stay from InitBunnies while a wave resets the rest.
struct Bunny {
    int32_t active;
    int32_t animSet;  // 0 hanging, 1 free fall
    int32_t x, y;
    // Pixels per update: 1 under a parachute, and 2 or more makes reaching the ground a kill.
    int32_t fallSpeed;
    int32_t tickCount;
    // Index of the loop's last picture, not a count.
    int32_t lastFrame;
    int32_t frame;
    FrameRect chuteFrames[8];
    FrameRect fallFrames[4];
    int32_t ticksPerFrame;
};

struct Parachute {
    int32_t active;
    int32_t x, y;
    int32_t fallSpeed;
    FrameRect picture;
};

constexpr int kBunnySlots = 10;
// One more than kBunnySlots, for the crate's parachute.
constexpr int kParachuteSlots = 11;

extern Bunny bunnies[kBunnySlots];
extern Parachute parachutes[kParachuteSlots];

void InitBunnies();
void UpdateBunnies();
void DrawBunnies();
void InitBunnyParachutes();
void AttachBunnyParachute(int32_t i);
void MoveBunnyParachutes();
void DrawBunnyParachutes();
void InitCrateParachute();
void AttachCrateParachute();
void MoveCrateParachute();
void DrawCrateParachute();
void BunnyLanded(int32_t x, int32_t y);
// A bunny killed, by a weapon or a splat: the body count and the kills
// toward the next crate roll.
void CountKill();
