/*
 * Settles which folder the game reads its data from and which file keeps the best score.
 * ChooseDataFolder changes nothing for a headless run, without installed data, or when the start
 * folder holds game data of its own. Otherwise it makes the given paths absolute, moves into the
 * installed folder and tries the score folders in turn. That order matters: relative paths are
 * resolved against the current folder, so they must be converted before it changes.
 */
#include "app/data_folder.h"

#include <cstdio>
#include <cstdlib>

#include "game/hud.h"
#include "platform/files.h"
#include "platform/midi_synth.h"
#include "platform/paths.h"
#include "platform/program_folder.h"

namespace {

// Kept for the whole run: highScoreFile and the options point into them.
std::string scorePath;
// One slot for each path option; sharing a slot would make two options name the same file.
std::string absolutePaths[4];

// SDL_SOUNDFONTS may name soundfonts relative to the folder the game started in.
void MakeSoundfontsAbsolute() {
    const char* named = std::getenv("SDL_SOUNDFONTS");
    if (!named || !*named) return;
    // Copied because the variable is replaced below, which may invalidate the pointer from getenv.
    const std::string list = named;
    std::string absolute;
    size_t from = 0;
    // Running up to and including size() keeps an empty entry after a final separator. Entries a
    // and b, started in /x, become /x/a;/x/b, joined by ';' whichever separator stood there.
    while (from <= list.size()) {
        size_t to = list.find_first_of(plat::kSoundfontSeparators, from);
        if (to == std::string::npos) to = list.size();
        const std::string entry = list.substr(from, to - from);
        std::string path;
        const bool made = entry.empty() || plat::AbsolutePath(entry, &path);
        if (from > 0) absolute += ';';
        // An entry that cannot be made absolute is kept as it was written.
        absolute += made ? path : entry;
        from = to + 1;
    }
    plat::SetEnvironmentVariable("SDL_SOUNDFONTS", absolute.c_str());
}

// An option that was not given stays null, and one that cannot be converted keeps its old pointer.
void MakeAbsolute(const char** path, std::string* storage) {
    if (!*path) return;
    if (!plat::AbsolutePath(*path, storage)) return;
    *path = storage->c_str();
}

}  // namespace

// Builds 38 names, 3 pictures, 31 sounds and 4 songs, numbered from 000: gfx/gfx000.dat to
// gfx/gfx002.dat, for example.
std::vector<std::string> GameDataFiles() {
    std::vector<std::string> names;
    char name[32];
    for (int i = 0; i < 3; ++i) {
        std::snprintf(name, sizeof name, "gfx/gfx%03d.dat", i);
        names.push_back(name);
    }
    for (int i = 0; i < 31; ++i) {
        std::snprintf(name, sizeof name, "sfx/sfx%03d.dat", i);
        names.push_back(name);
    }
    for (int i = 0; i < 4; ++i) {
        std::snprintf(name, sizeof name, "music/mc%03d.dat", i);
        names.push_back(name);
    }
    return names;
}

// A single file is enough, so a folder with an incomplete set still counts.
bool FolderHoldsGameData(const std::string& folder) {
    for (const std::string& name : GameDataFiles())
        if (plat::IsRegularFileNamed(plat::JoinPath(folder, name))) return true;
    return false;
}

// A program in /usr/local/bin leads to /usr/local/share/lopstrike. An unresolvable path or a
// folder without game data gives an empty string.
std::string InstalledDataFolder(const std::string& programFolder) {
    if (programFolder.empty()) return std::string();
    std::string folder;
    const std::string named = plat::JoinPath(plat::JoinPath(plat::JoinPath(programFolder, ".."), "share"), "lopstrike");
    if (!plat::CanonicalPath(named, &folder) || !FolderHoldsGameData(folder)) return std::string();
    return folder;
}

std::string ScoreFolder(const char* xdgDataHome, const char* home) {
    // Relative values are to be ignored, as the XDG rules say.
    if (xdgDataHome && plat::IsAbsolutePath(xdgDataHome)) return plat::JoinPath(xdgDataHome, "lopstrike");
    if (home && plat::IsAbsolutePath(home))
        return plat::JoinPath(plat::JoinPath(plat::JoinPath(home, ".local"), "share"), "lopstrike");
    return std::string();
}

bool MakeScoreFolder(const std::string& folder) { return plat::MakeFolders(folder); }

void ChooseDataFolder(session::LaunchOptions* options) {
    if (options->headless) return;
    std::string startFolder;
    if (!plat::CurrentFolder(&startFolder)) return;
    const std::string installed = InstalledDataFolder(plat::ProgramFolder());
    if (installed.empty()) return;
    // Being started inside the installed folder itself does not count as having data of one's own,
    // so the score still goes to the player's folder.
    if (FolderHoldsGameData(startFolder) && !plat::SamePlace(startFolder, installed)) return;

    MakeAbsolute(&options->scriptPath, &absolutePaths[0]);
    MakeAbsolute(&options->dumpPath, &absolutePaths[1]);
    MakeAbsolute(&options->recordPath, &absolutePaths[2]);
    MakeAbsolute(&options->replayPath, &absolutePaths[3]);
    MakeSoundfontsAbsolute();
    // On failure highScoreFile keeps its earlier value.
    if (!plat::ChangeCurrentFolder(installed)) return;

    // The first place that can be made and written keeps the score: the data
    // home, the home folder's, the folder the player started the game in.
    const std::string places[] = {ScoreFolder(std::getenv("XDG_DATA_HOME"), nullptr),
                                  ScoreFolder(nullptr, std::getenv("HOME")), startFolder};
    // Each variable was passed to ScoreFolder alone, so HOME remains a fallback when the XDG
    // folder is named but cannot be used.
    for (const std::string& folder : places) {
        // The folder is made before the test for keeping a file in it, since a new player has none
        // yet.
        if (folder.empty() || !MakeScoreFolder(folder) || !plat::CanKeepFileIn(folder.c_str(), "hiscore.dat"))
            continue;
        scorePath = plat::JoinPath(folder, "hiscore.dat");
        highScoreFile = scorePath.c_str();
        return;
    }
    std::fprintf(stderr,
                 "lopstrike: no folder can keep the best body count (not $XDG_DATA_HOME/lopstrike, "
                 "$HOME/.local/share/lopstrike or %s); the game plays on without saving it\n",
                 startFolder.c_str());
    highScoreFile = nullptr;
}
