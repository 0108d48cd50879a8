#include "game/particles.h"

#include <cmath>

#include "core/random.h"
#include "graphics/display.h"

Particle particles[kParticleSlots];
float sinTable[360];
float cosTable[360];
const float particleGravity = 0.02f;

namespace {

constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;

// Pixel values by colour index: red, dark green, brown, orange-red. The 5-5-5
// column is its own table, not a conversion of the 5-6-5 one.
const uint16_t kParticleColors[2][4] = {
    {0xF800, 0x2B01, 0xB300, 0xF900},  // 5-6-5
    {0x7C00, 0x1581, 0x5980, 0x7880},  // 5-5-5
};

// Truncation toward zero that saturates instead of overflowing, so a stray
// particle far off screen can never turn into an undefined conversion.
int32_t TruncateToInt(float v) {
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483520.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

void BuildTrigTables() {
    for (int i = 0; i < 360; ++i) {
        double radians = i * 3.1415926535 * 0.005555555555555556;
        sinTable[i] = static_cast<float>(std::sin(radians));
        cosTable[i] = static_cast<float>(std::cos(radians));
    }
}

void InitParticles() {
    for (Particle& p : particles) p = Particle{};
}

void SpawnParticleBurst(int32_t x, int32_t y, int32_t vxBase, int32_t vyBase, int32_t count) {
    for (int32_t n = 0; n < count; ++n) {
        int32_t angle = Rand() % 360;
        int32_t speed = Rand() % 4 + 2;
        int32_t vy = static_cast<int32_t>(vyBase + speed * static_cast<double>(sinTable[angle]));
        int32_t vx = static_cast<int32_t>(vxBase + speed * static_cast<double>(cosTable[angle]));
        int32_t py = y + Rand() % 9 - 4;
        int32_t px = x + Rand() % 9 - 4;
        SpawnParticle(px, py, vx, vy);
    }
}

void SpawnParticle(int32_t x, int32_t y, int32_t vx, int32_t vy) {
    for (Particle& p : particles) {
        if (p.active != 0) continue;
        p.active = 1;
        p.x = static_cast<float>(x);
        p.y = static_cast<float>(y);
        p.vx = static_cast<float>(vx);
        p.vy = static_cast<float>(vy);
        p.colorIndex = Rand() % 4;
        return;
    }
}

void MoveParticles() {
    for (Particle& p : particles) {
        if (p.active != 1) continue;
        p.x = p.x + p.vx;
        p.y = p.y + p.vy;
        p.vy = p.vy + particleGravity;
    }
}

void DrawParticles() {
    uint16_t* pixels = nullptr;
    int32_t pitchBytes = 0;
    // Without the lock the band test still runs, so particles leave on time.
    bool locked = LockBackBufferToPlot(&pixels, &pitchBytes);
    int32_t pixelsPerRow = pitchBytes / 2;
    const uint16_t* colors = kParticleColors[isRgb555 == 1 ? 1 : 0];

    for (Particle& p : particles) {
        if (p.active != 1) continue;
        int32_t px = TruncateToInt(p.x);
        int32_t py = TruncateToInt(p.y);
        if (px >= 630 || px < 10 || py >= 470 || py < 0) p.active = 0;
        // A particle leaving the band is still plotted this once, but never
        // outside the back buffer.
        if (!locked || px < 0 || px >= kScreenWidth || py < 0 || py >= kScreenHeight) continue;
        if (p.colorIndex < 0 || p.colorIndex > 3) continue;
        pixels[py * pixelsPerRow + px] = colors[p.colorIndex];
        NotePlottedPixel(px, py);
    }

    if (locked) UnlockBackBuffer();
}
