#include "game/states.h"

#include <cstdio>

#include "audio/sound_catalogue.h"
#include "game/bunnies.h"
#include "game/crate.h"
#include "game/effects.h"
#include "game/hud.h"
#include "game/particles.h"
#include "game/weapons.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "input/mouse.h"
#include "session/inputs.h"

GameProgress progress = {
    /*state*/ Title,
    /*bullets*/ 30,
    /*magazines*/ 5,
    /*shells*/ 5,
    /*bodyCount*/ 0,
    /*topBodyCount*/ 0,
    /*shotsFired*/ 0,
    /*hits*/ 0,
    /*killsSinceCrate*/ 0,
    /*pickupAge*/ 0,
    /*machineGunTimer*/ 0,
    /*machineGunReady*/ 0,
    /*shotgunTimer*/ 0,
    /*shotgunReady*/ 0,
    /*shotgunPumping*/ 0,
    /*shotgunAimX*/ 0,
    /*shotgunAimY*/ 0,
    /*shotgunPressTime*/ 0,
    /*trickleTimer*/ 0,
    /*gameStartTime*/ 0,
    /*gameOverTime*/ 0,
    /*survivalMinutes*/ 0,
    /*survivalSeconds*/ 0,
    /*clockTickTime*/ 0,
    /*topScoreSoundPlayed*/ 0,
    /*bannerDone*/ 0,
    /*gameOverSongStarted*/ 0,
};

// The last number is the character count of the text and must change with it: the line that begins
// with CLICK has 47.
const TitleLine titleLines[kTitleLineCount] = {
    {"CUTE BUNNIES ARE INVADING IN MASSIVE FORCES FROM THE", 34, 260, 52},
    {"SKIES. YOUR ONE AND ONLY MISSION IS TO BLAST AWAY EVERY", 18, 275, 55},
    {"SUCKER IN SIGHT BEFORE THEY REACH THE GROUND.", 73, 290, 45},
    {"CLICK ANY MOUSE BUTTON TO LET THE MAYHEM BEGIN!", 62, 335, 47},
    {"GAME DESIGN AND PROGRAMMING BY THE LOPSTRIKE PROJECT", 34, 380, 52},
    {"SOUND EFFECTS AND MUSIC BY THE LOPSTRIKE CONTRIBUTORS", 29, 395, 53},
    {"ART AND ANIMATION BY THE LOPSTRIKE CONTRIBUTORS.", 56, 410, 48},
    {"GAME COPYRIGHT THE LOPSTRIKE PROJECT CONTRIBUTORS.", 45, 440, 50},
    {"AUDIO COPYRIGHT THE LOPSTRIKE PROJECT.", 111, 455, 38},
};

namespace {

// Milliseconds since a stamp, read afresh from the clock at every call.
uint32_t ElapsedSince(uint32_t stamp) { return session::TickCount() - stamp; }

// Expects the text already in textBuffer; length goes to both the centring and the drawing.
void DrawCentred(int32_t length, int32_t y) {
    DrawFontText(textBuffer, CenteredTextX(length), y, length);
}

// The effect pools in their drawing order: those under the crate and the
// pickup, and those over them. The GameOver screen runs both, in turn.
EffectPool* const kEffectsUnderCrate[] = {&FallingChuteEffect, &ShreddedChuteEffect, &LandingEffect,
                                          &BunnyDeathEffect,   &ShotgunKillEffect,   &SplatEffect};
EffectPool* const kEffectsOverCrate[] = {&CrateBurstEffect, &BulletImpactEffect, &HitMarkerEffect,
                                         &PuffEffect, &ShotgunBlastEffect};

// Over every sprite and particle, under the HUD. Its lower part can reach
// below the screen and is cut off there.
void DrawCrosshair() {
    blitDest = ScreenRect{crosshairX - 16, crosshairY, crosshairX + 16, crosshairY + 32};
    blitSource = ScreenRect{67, 232, 99, 264};
    BlitSprite();
}

template <size_t N>
void UpdateAndDraw(EffectPool* const (&pools)[N]) {
    // Array order is paint order, so a later pool lies over an earlier one.
    for (EffectPool* pool : pools) {
        UpdateEffectPool(*pool);
        DrawEffectPool(*pool);
    }
}

}  // namespace

void RunTitleFrame() {
    FillBackBuffer();
    DrawTitlePicture();
    for (const TitleLine& line : titleLines) DrawFontText(line.text, line.x, line.y, line.length);
    UpdateMouse(false);  // the pointer is free and no crosshair is drawn on the title screen
    if (ButtonDown(0) || ButtonDown(1)) StartGame();
}

void StartGame() {
    PlaySong(gameSong);
    progress.state = Playing;
    uint32_t now = session::TickCount();
    progress.gameStartTime = now;
    progress.clockTickTime = now;
    // This frame's reading is spent; the crosshair shows at the centre next frame.
    crosshairX = 320;
    crosshairY = 240;
}

void RunPlayingFrame() {
    DrawBackground();
    TickSurvivalClock();
    UpdateAmmo();
    MoveParticles();
    DrawParticles();
    // A bunny landing here ends the game, but the frame still runs to its end.
    UpdateBunnies();
    DrawBunnies();
    MoveBunnyParachutes();
    DrawBunnyParachutes();
    MoveCrateParachute();
    DrawCrateParachute();
    UpdateAndDraw(kEffectsUnderCrate);
    UpdateCrate();
    DrawCrate();
    UpdatePickup();
    DrawPickup();
    UpdateAndDraw(kEffectsOverCrate);
    UpdateMouse(true);  // held in a game
    DrawCrosshair();
    DrawHud();
    UpdateWeapons();

    if (progress.bannerDone == 0) {
        DrawFontText("START GAME WITH", 238, 203, 15);
        DrawCentred(std::snprintf(textBuffer, sizeof textBuffer, "%d MAGAZINES", progress.magazines),
                    233);
        DrawCentred(std::snprintf(textBuffer, sizeof textBuffer, "%d SHELLS", progress.shells), 248);
        DrawFontText("GOOD LUCK!", 265, 278, 10);
        if (ElapsedSince(progress.gameStartTime) >= 2000) progress.bannerDone = 1;
    }
}

void TickSurvivalClock() {
    if (ElapsedSince(progress.clockTickTime) < 1000) return;
    progress.survivalSeconds += 1;
    if (progress.survivalSeconds > 59) {
        progress.survivalSeconds = 0;
        progress.survivalMinutes += 1;
        if (progress.survivalMinutes > 99) progress.survivalMinutes = 99;
    }
    // Stamped with now, not advanced by 1000: each second also takes the rest
    // of the frame in which it ran out.
    progress.clockTickTime = session::TickCount();
}

double HitRate() {
    // With no shots and no hits the division below would be zero by zero.
    if (progress.hits == 0 && progress.shotsFired == 0) return 0.0;
    // The cast keeps the fraction: 3 hits from 8 shots give 37.5, where whole-number division
    // would give 0.
    double rate = static_cast<double>(progress.hits) / progress.shotsFired * 100.0;
    // One bullet can hit several things at once.
    if (rate > 100.0) rate = 100.0;
    return rate;
}

int32_t PrintStatisticsLine(int32_t line, double hitRate) {
    char* out = textBuffer;
    const size_t size = sizeof textBuffer;
    switch (line) {
        case 0:
            return std::snprintf(out, size, "BULLET HIT RATE %.1f PERCENT", hitRate);
        case 1:
            return std::snprintf(out, size, "SHOTS FIRED %d", progress.shotsFired);
        case 2:
            return std::snprintf(out, size, "TOTAL HITS %d", progress.hits);
        case 3:
            return std::snprintf(out, size, "TOTAL BODYCOUNT %d", progress.bodyCount);
        case 4:
            // Seconds below 10 need a zero after the point: 3 minutes 7 seconds prints as 3.07,
            // and 3 minutes 12 seconds as 3.12.
            if (progress.survivalSeconds >= 10)
                return std::snprintf(out, size, "MASSACRE DURABILITY %d.%d", progress.survivalMinutes,
                                     progress.survivalSeconds);
            return std::snprintf(out, size, "MASSACRE DURABILITY %d.0%d", progress.survivalMinutes,
                                 progress.survivalSeconds);
    }
    // Any other line number gives an empty text, so nothing left in the buffer gets drawn.
    textBuffer[0] = '\0';
    return 0;
}

void RunGameOverFrame() {
    DrawBackground();
    MoveParticles();
    DrawParticles();
    UpdateAndDraw(kEffectsUnderCrate);
    UpdateAndDraw(kEffectsOverCrate);

    double hitRate = HitRate();

    if (ElapsedSince(progress.gameOverTime) >= 2000 && progress.gameOverSongStarted == 0) {
        PlaySong(gameOverSong);
        progress.gameOverSongStarted = 1;
    }
    DrawFontText("GAME OVER!", 265, 180, 10);
    if (ElapsedSince(progress.gameOverTime) >= 2000) {
        DrawFontText("YOUR ABILITY IS", 238, 210, 15);
        // One line more each second, from 3 s on.
        static const int32_t kLineY[kStatisticsLineCount] = {225, 240, 255, 270, 285};
        for (int32_t line = 0; line < kStatisticsLineCount; ++line) {
            const uint32_t shownFrom = 3000u + 1000u * static_cast<uint32_t>(line);
            if (ElapsedSince(progress.gameOverTime) < shownFrom) break;
            DrawCentred(PrintStatisticsLine(line, hitRate), kLineY[line]);
        }
        if (ElapsedSince(progress.gameOverTime) >= 8000)
            DrawFontText("GIVE A COPY OF THIS GAME TO YOUR FRIENDS!", 95, 315, 41);
    }
    if (ElapsedSince(progress.gameOverTime) >= 16500) ReturnToTitle();
}

// topBodyCount is left alone, so the best carries over into the next game.
void ReturnToTitle() {
    progress.gameOverSongStarted = 0;
    progress.state = Title;
    PlaySong(titleSong);
    progress.magazines = 5;
    progress.shells = 5;
    progress.bullets = 30;
    progress.bannerDone = 0;
    progress.topScoreSoundPlayed = 0;
    progress.machineGunReady = 0;
    progress.shotgunReady = 0;
    progress.shotgunTimer = 0;
    progress.machineGunTimer = 0;
    progress.killsSinceCrate = 0;
    progress.pickupAge = 0;
    // A pump sequence cut short by the end of the game would otherwise run on in the next one.
    progress.shotgunPumping = 0;
    SaveHighScore();
    progress.bodyCount = 0;
    progress.hits = 0;
    progress.shotsFired = 0;
    progress.survivalSeconds = 0;
    progress.survivalMinutes = 0;
}
