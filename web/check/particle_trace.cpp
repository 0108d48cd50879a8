/*
 * Runs the particle code for 4000 frames from a fixed seed and returns a text that two builds can
 * compare line by line. Floats are written as raw bits, and the particle array and the picture as
 * hashes. The back buffer functions defined here hand the drawing code one static array in place
 * of a real display. Tables, particles, picture and seed are set before the loop, because the
 * output depends on that starting state.
 */
#include "particle_trace.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/random.h"
#include "game/particles.h"
#include "graphics/display.h"

// The particles draw into this back buffer of our own.
int32_t isRgb555 = 0;
namespace {
uint16_t screen[640 * 480];
}
bool LockBackBuffer(uint16_t** pixels, int32_t* pitchBytes) {
    *pixels = screen;
    *pitchBytes = 640 * 2;
    return true;
}
bool LockBackBufferToPlot(uint16_t** pixels, int32_t* pitchBytes) { return LockBackBuffer(pixels, pitchBytes); }
void NotePlottedPixel(int32_t, int32_t) {}
void UnlockBackBuffer() {}

namespace {

// 32-bit FNV-1a; the multiplication wraps modulo 2^32. Multi-byte values are hashed in memory
// order, so equal hashes need the same byte order and layout.
uint32_t Fnv(const void* data, size_t size, uint32_t h = 2166136261u) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 16777619u;
    return h;
}

// Keeps differences that decimal output could hide, such as 0.0 against -0.0; 1.0f gives 3f800000.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

void Line(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(std::string* out, const char* format, ...) {
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    *out += line;
    *out += '\n';
}

}  // namespace

std::string ParticleTrace() {
    std::string out;
    BuildTrigTables();
    for (int i = 0; i < 360; ++i) Line(&out, "trig %d %08x %08x", i, Bits(sinTable[i]), Bits(cosTable[i]));

    InitParticles();
    std::memset(screen, 0, sizeof screen);
    SeedRandom(20240611u);
    // Bursts all over the screen and beyond its band, with every base velocity
    // from -3 to 3, so that every path of the motion and the band test runs.
    for (int frame = 1; frame <= 4000; ++frame) {
        if (frame % 12 == 0) {
            // One draw per statement fixes their order. Written as arguments of the call, the
            // draws could run in a different order under another compiler and the traces would
            // part.
            int32_t x = Rand() % 700 - 30;
            int32_t y = Rand() % 520 - 20;
            int32_t vx = Rand() % 7 - 3;
            int32_t vy = Rand() % 7 - 3;
            SpawnParticleBurst(x, y, vx, vy, 40);
        }
        MoveParticles();
        DrawParticles();
        // Gives 40 checkpoints, so a mismatch is narrowed to a span of 100 frames. The random
        // state also shows when one build has drawn more numbers than the other.
        if (frame % 100 == 0) {
            int live = 0;
            for (const Particle& p : particles) live += p.active == 1;
            Line(&out, "frame %d live %d particles %08x screen %08x random %08x", frame, live,
                 Fnv(particles, sizeof particles), Fnv(screen, sizeof screen), randomState);
        }
    }
    for (int i = 0; i < kParticleSlots; ++i) {
        const Particle& p = particles[i];
        Line(&out, "particle %d %d %08x %08x %08x %08x %d", i, p.active, Bits(p.x), Bits(p.y),
             Bits(p.vx), Bits(p.vy), p.colorIndex);
    }
    return out;
}
