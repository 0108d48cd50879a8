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
