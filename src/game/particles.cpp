#include "game/particles.h"

Particle particles[kParticleSlots];
float sinTable[360];
float cosTable[360];
const float particleGravity = 0.02f;

void BuildTrigTables() {}
void InitParticles() {}
void SpawnParticleBurst(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void SpawnParticle(int32_t, int32_t, int32_t, int32_t) {}
void MoveParticles() {}
void DrawParticles() {}
