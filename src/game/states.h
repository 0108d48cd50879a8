// The game: its states and screens, the bunnies, the weapons, the crate and
// pickup, the effects, the particles and the HUD with the high score. It draws
// through graphics, plays through audio, reads the mouse through input and
// takes core's random source; each state's frame is its whole work.
//
// The game states, the one progress record, and each state's frame.
#pragma once
#include <cstdint>

enum GameState : int32_t { Title = 0, Playing = 1, GameOver = 2 };

struct GameProgress {
    int32_t state;
    int32_t bullets;
    int32_t magazines;
    int32_t shells;
    int32_t bodyCount;
    int32_t topBodyCount;
    int32_t shotsFired;
    int32_t hits;
    int32_t killsSinceCrate;
    int32_t pickupAge;
    int32_t machineGunTimer;
    int32_t machineGunReady;
    int32_t shotgunTimer;
    int32_t shotgunReady;
    int32_t shotgunPumping;
    int32_t shotgunAimX;
    int32_t shotgunAimY;
    uint32_t shotgunPressTime;
    int32_t trickleTimer;
    uint32_t gameStartTime;
    uint32_t gameOverTime;
    int32_t survivalMinutes;
    int32_t survivalSeconds;
    uint32_t clockTickTime;
    int32_t topScoreSoundPlayed;
    int32_t bannerDone;
    int32_t gameOverSongStarted;
};

extern GameProgress progress;

void RunTitleFrame();
void RunPlayingFrame();
void RunGameOverFrame();
void StartGame();
void ReturnToTitle();
void TickSurvivalClock();

// The title screen's texts, drawn in this order.
struct TitleLine {
    const char* text;
    int32_t x, y, length;
};
constexpr int kTitleLineCount = 9;
extern const TitleLine titleLines[kTitleLineCount];

// The GameOver screen's figures: the hit rate of this game (0 to 100), and
// statistics line 0 to 4 (hit rate, shots, hits, body count, durability)
// printed into textBuffer, giving its length.
constexpr int kStatisticsLineCount = 5;
double HitRate();
int32_t PrintStatisticsLine(int32_t line, double hitRate);
