// The last games played, kept beside the score without being asked, so that a
// player who has just made a new best can keep that game: each run in the
// window is recorded into the folder `games` beside hiscore.dat, under the
// time it started (2025-06-01_14-03-27.txt, with -2, -3 ... after it when two
// start within a second). When the run ends its recording stays if a game
// left the title screen, and of the older ones only the newest four stay.
// Headless runs, replays and runs with --record keep nothing, nor does a run
// whose score has no place. A failure to keep a game is said once on standard
// error and changes nothing else: the player did not ask for it.
//
// Only the desktop keeps games; the page's build takes no file of this folder.
#pragma once
#include <cstdint>

#include "session/session.h"

// How many games the folder keeps.
constexpr int kKeptGames = 5;

// Once the score's place is chosen, before start-up: starts recording.
void StartKeepingGame(const session::LaunchOptions& options);
// After the run, once its recording is finished: keeps it or removes it, and
// drops the oldest. `firstGameFrame` is FirstGameFrame()'s.
void FinishKeepingGame(uint32_t firstGameFrame);
