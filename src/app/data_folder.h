// Where the game finds its data and keeps its score. A run in a folder that
// holds game data (the build's data folder, as `make play` uses) reads it
// there and keeps hiscore.dat beside it. An installed game started anywhere
// else reads the data installed beside the program (../share/lopstrike) and
// keeps the score in $XDG_DATA_HOME/lopstrike, or ~/.local/share/lopstrike,
// or the folder it was started in: the first that can be made and written.
// Headless runs always use the current folder.
#pragma once
#include <string>
#include <vector>

#include "session/session.h"

// At start-up, before anything is read: moves into the installed data folder
// when the rule above says so, turning the paths in `options` and in
// SDL_SOUNDFONTS into absolute ones first so that they keep naming what they
// named, and points
// highScoreFile at the player's own folder, creating it (null, said once on
// standard error, when no place can keep it).
void ChooseDataFolder(session::LaunchOptions* options);

// The game's pictures, sounds and songs, relative to the data folder.
std::vector<std::string> GameDataFiles();
// True when `folder` holds any of the game's pictures, sounds or songs.
bool FolderHoldsGameData(const std::string& folder);
// The installed data folder for a program in `programFolder`, or empty when
// it has none.
std::string InstalledDataFolder(const std::string& programFolder);
// The folder for the score: the XDG data home (used only when absolute), else
// HOME's .local/share, with "lopstrike" added; empty when neither is usable.
std::string ScoreFolder(const char* xdgDataHome, const char* home);
// Creates `folder` and any missing parents, each new one readable by its
// owner alone. True when it exists as a folder afterwards.
bool MakeScoreFolder(const std::string& folder);
