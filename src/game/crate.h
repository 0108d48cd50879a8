// The supply crate and the ammunition pickup it releases.
#pragma once
#include <cstdint>

#include "graphics/display.h"

struct SupplyCrate {
    int32_t active;
    int32_t x, y;
    int32_t fallSpeed;
    FrameRect picture;
};

struct AmmoPickup {
    int32_t active;
    int32_t kind;  // 0 shells, 1 a magazine
    int32_t x, y;
    int32_t fallSpeed;
    FrameRect magazinePicture;
    FrameRect shellsPicture;
};

extern SupplyCrate crate;
extern AmmoPickup pickup;

void InitCrate();
void SpawnCrate(int32_t x, int32_t y);
void UpdateCrate();
void DrawCrate();
void InitPickup();
void SpawnPickup(int32_t x, int32_t y);
void UpdatePickup();
void DrawPickup();
