// Single-pixel particles thrown out by kills and splats.
#pragma once
#include <cstdint>

// active is 0 for a free slot and 1 in flight; velocity is in pixels per MoveParticles call.
struct Particle {
    int32_t active;
    float x, y;
    float vx, vy;
    int32_t colorIndex;
};

constexpr int kParticleSlots = 256;

extern Particle particles[kParticleSlots];
extern float sinTable[360];
extern float cosTable[360];
extern const float particleGravity;

// Must run before the first burst, which reads both tables.
void BuildTrigTables();
void InitParticles();
void SpawnParticleBurst(int32_t x, int32_t y, int32_t vxBase, int32_t vyBase, int32_t count);
void SpawnParticle(int32_t x, int32_t y, int32_t vx, int32_t vy);
void MoveParticles();
void DrawParticles();
