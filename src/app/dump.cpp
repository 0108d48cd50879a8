/*
 * Prints the game's global state as one JSON object on a single line. WriteDump writes the opening
 * fields itself, then calls one writer for each part of the game. Each writer prints its keys
 * without a comma at either end, and WriteDump puts the commas between them, so a new part needs
 * both a call and a comma. Slot arrays list idle slots too, which makes an entry's position its
 * slot number.
 */
#include "app/dump.h"

#include "app/app.h"
#include "audio/sound_catalogue.h"
#include "core/fatal_error.h"
#include "game/bunnies.h"
#include "game/crate.h"
#include "game/effects.h"
#include "game/particles.h"
#include "game/states.h"
#include "graphics/display.h"
#include "input/mouse.h"
#include "session/headless.h"

namespace {

void WriteString(FILE* out, const char* text) {
    std::fputc('"', out);
    for (const char* p = text; *p; ++p) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; as unsigned they go out unchanged, which keeps UTF-8 text whole.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') std::fprintf(out, "\\%c", c);
        else if (c < 0x20) std::fprintf(out, "\\u%04x", c);
        else std::fputc(c, out);
    }
    std::fputc('"', out);
}

// Floats written so that they read back to the same 32-bit value.
void WriteFloat(FILE* out, float v) { std::fprintf(out, "%.9g", static_cast<double>(v)); }

void WriteProgress(FILE* out) {
    const GameProgress& p = progress;
    // Names and values are matched by position only, so a new field goes into the same place in
    // both lists. The four time stamps use %u, so that a value past 2^31 does not come out
    // negative.
    std::fprintf(out,
                 "\"progress\":{\"state\":%d,\"bullets\":%d,\"magazines\":%d,\"shells\":%d,"
                 "\"bodyCount\":%d,\"topBodyCount\":%d,\"shotsFired\":%d,\"hits\":%d,"
                 "\"killsSinceCrate\":%d,\"pickupAge\":%d,\"machineGunTimer\":%d,"
                 "\"machineGunReady\":%d,\"shotgunTimer\":%d,\"shotgunReady\":%d,"
                 "\"shotgunPumping\":%d,\"shotgunAimX\":%d,\"shotgunAimY\":%d,"
                 "\"shotgunPressTime\":%u,\"trickleTimer\":%d,\"gameStartTime\":%u,"
                 "\"gameOverTime\":%u,\"survivalMinutes\":%d,\"survivalSeconds\":%d,"
                 "\"clockTickTime\":%u,\"topScoreSoundPlayed\":%d,\"bannerDone\":%d,"
                 "\"gameOverSongStarted\":%d}",
                 p.state, p.bullets, p.magazines, p.shells, p.bodyCount, p.topBodyCount,
                 p.shotsFired, p.hits, p.killsSinceCrate, p.pickupAge, p.machineGunTimer,
                 p.machineGunReady, p.shotgunTimer, p.shotgunReady, p.shotgunPumping,
                 p.shotgunAimX, p.shotgunAimY, p.shotgunPressTime, p.trickleTimer,
                 p.gameStartTime, p.gameOverTime, p.survivalMinutes, p.survivalSeconds,
                 p.clockTickTime, p.topScoreSoundPlayed, p.bannerDone, p.gameOverSongStarted);
}

void WriteBunnies(FILE* out) {
    std::fputs("\"bunnies\":[", out);
    for (int i = 0; i < kBunnySlots; ++i) {
        const Bunny& b = bunnies[i];
        // The comma goes before each entry except the first, since JSON allows none after the
        // last.
        std::fprintf(out,
                     "%s{\"active\":%d,\"animSet\":%d,\"x\":%d,\"y\":%d,\"fallSpeed\":%d,"
                     "\"tickCount\":%d,\"lastFrame\":%d,\"frame\":%d,\"ticksPerFrame\":%d}",
                     i ? "," : "", b.active, b.animSet, b.x, b.y, b.fallSpeed, b.tickCount,
                     b.lastFrame, b.frame, b.ticksPerFrame);
    }
    // Closes one array and opens the next: parachutes are a key beside the bunnies, with a slot
    // count of their own.
    std::fputs("],\"parachutes\":[", out);
    for (int i = 0; i < kParachuteSlots; ++i) {
        const Parachute& c = parachutes[i];
        std::fprintf(out, "%s{\"active\":%d,\"x\":%d,\"y\":%d,\"fallSpeed\":%d}", i ? "," : "",
                     c.active, c.x, c.y, c.fallSpeed);
    }
    std::fputs("]", out);
}

void WriteCrateAndPickup(FILE* out) {
    // This part ends in a comma because the pickup follows within the same function.
    std::fprintf(out, "\"crate\":{\"active\":%d,\"x\":%d,\"y\":%d,\"fallSpeed\":%d},", crate.active,
                 crate.x, crate.y, crate.fallSpeed);
    std::fprintf(out, "\"pickup\":{\"active\":%d,\"kind\":%d,\"x\":%d,\"y\":%d,\"fallSpeed\":%d}",
                 pickup.active, pickup.kind, pickup.x, pickup.y, pickup.fallSpeed);
}

void WriteEffects(FILE* out) {
    std::fputs("\"effects\":{", out);
    for (int p = 0; p < kEffectPoolCount; ++p) {
        const EffectPool& pool = *allEffectPools[p];
        // The pool's name becomes a key without passing through WriteString, so it must hold
        // nothing that needs escaping.
        std::fprintf(out, "%s\"%s\":[", p ? "," : "", pool.name);
        for (int i = 0; i < pool.slotCount; ++i) {
            const AnimSprite& a = pool.records[i];
            std::fprintf(out, "%s{\"active\":%d,\"x\":%d,\"y\":%d,\"tickCount\":%d,\"frame\":%d",
                         i ? "," : "", a.active, a.x, a.y, a.tickCount, a.frame);
            // The key is there only for pools whose sprites fall, so a reader must allow for its
            // absence. The entry's closing brace waits until after it.
            if (pool.falls) std::fprintf(out, ",\"fallSpeed\":%d", a.fallSpeed);
            std::fputc('}', out);
        }
        std::fputc(']', out);
    }
    std::fputc('}', out);
}

void WriteParticles(FILE* out) {
    std::fputs("\"particles\":[", out);
    for (int i = 0; i < kParticleSlots; ++i) {
        const Particle& q = particles[i];
        std::fprintf(out, "%s{\"active\":%d,\"x\":", i ? "," : "", q.active);
        // Nine significant digits tell neighbouring floats apart: 0.1f is written as 0.100000001.
        WriteFloat(out, q.x);
        std::fputs(",\"y\":", out);
        WriteFloat(out, q.y);
        std::fputs(",\"vx\":", out);
        WriteFloat(out, q.vx);
        std::fputs(",\"vy\":", out);
        WriteFloat(out, q.vy);
        std::fprintf(out, ",\"colorIndex\":%d}", q.colorIndex);
    }
    std::fputc(']', out);
}

void WriteAudio(FILE* out) {
    std::fprintf(out, "\"currentSong\":%d,\"soundStarts\":[", currentSong);
    for (int i = 0; i < kSoundSlots; ++i) std::fprintf(out, "%s%u", i ? "," : "", soundStarts[i]);
    std::fputc(']', out);
}

}  // namespace

// `frame` is only a label from the caller, and the tick is worked out from it. The page's
// web_game_state passes 0, so these two fields do not show how far its game has come.
void WriteDump(FILE* out, uint32_t frame) {
    std::fprintf(out, "{\"frame\":%u,\"tick\":%u,\"quitRequested\":%d,\"isRgb555\":%d,", frame,
                 session::ScriptClockForFrame(frame), quitRequested, isRgb555);
    std::fputs("\"fatalMessages\":[", out);
    for (int i = 0; i < fatalMessageCount; ++i) {
        if (i) std::fputc(',', out);
        WriteString(out, fatalMessages[i]);
    }
    std::fprintf(out, "],\"crosshairX\":%d,\"crosshairY\":%d,\"aimX\":%d,\"aimY\":%d,", crosshairX,
                 crosshairY, aimX, aimY);
    WriteProgress(out);
    std::fputc(',', out);
    WriteBunnies(out);
    std::fputc(',', out);
    WriteCrateAndPickup(out);
    std::fputc(',', out);
    WriteEffects(out);
    std::fputc(',', out);
    WriteParticles(out);
    std::fputc(',', out);
    WriteAudio(out);
    std::fputs("}\n", out);
}
