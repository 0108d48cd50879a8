#include "app/data_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "game/hud.h"
#include "platform/files.h"
#include "platform/midi_synth.h"
#include "platform/program_folder.h"

namespace fs = std::filesystem;

namespace {

// Kept for the whole run: highScoreFile and the options point into them.
std::string scorePath;
std::string absolutePaths[4];

bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// SDL_SOUNDFONTS may name soundfonts relative to the folder the game started in.
void MakeSoundfontsAbsolute() {
    const char* named = std::getenv("SDL_SOUNDFONTS");
    if (!named || !*named) return;
    const std::string list = named;
    std::string absolute;
    size_t from = 0;
    while (from <= list.size()) {
        size_t to = list.find_first_of(plat::kSoundfontSeparators, from);
        if (to == std::string::npos) to = list.size();
        const std::string entry = list.substr(from, to - from);
        std::error_code error;
        const fs::path path = entry.empty() ? fs::path() : fs::absolute(entry, error);
        if (from > 0) absolute += ';';
        absolute += error ? entry : path.string();
        from = to + 1;
    }
    setenv("SDL_SOUNDFONTS", absolute.c_str(), 1);
}

void MakeAbsolute(const char** path, std::string* storage) {
    if (!*path) return;
    std::error_code error;
    fs::path absolute = fs::absolute(*path, error);
    if (error) return;
    *storage = absolute.string();
    *path = storage->c_str();
}

}  // namespace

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

bool FolderHoldsGameData(const std::string& folder) {
    const fs::path root = folder;
    for (const std::string& name : GameDataFiles())
        if (IsFile(root / name)) return true;
    return false;
}

std::string InstalledDataFolder(const std::string& programFolder) {
    if (programFolder.empty()) return std::string();
    std::error_code error;
    fs::path folder = fs::weakly_canonical(fs::path(programFolder) / ".." / "share" / "lopstrike", error);
    if (error || !FolderHoldsGameData(folder.string())) return std::string();
    return folder.string();
}

std::string ScoreFolder(const char* xdgDataHome, const char* home) {
    // Relative values are to be ignored, as the XDG rules say.
    if (xdgDataHome && fs::path(xdgDataHome).is_absolute())
        return (fs::path(xdgDataHome) / "lopstrike").string();
    if (home && fs::path(home).is_absolute())
        return (fs::path(home) / ".local" / "share" / "lopstrike").string();
    return std::string();
}

bool MakeScoreFolder(const std::string& folder) {
    std::error_code error;
    fs::path built;
    for (const fs::path& part : fs::path(folder)) {
        built /= part;
        if (fs::create_directory(built, error))
            fs::permissions(built, fs::perms::owner_all, fs::perm_options::replace, error);
    }
    return fs::is_directory(folder, error);
}

void ChooseDataFolder(session::LaunchOptions* options) {
    if (options->headless) return;
    std::error_code error;
    const std::string startFolder = fs::current_path(error).string();
    if (error) return;
    const std::string installed = InstalledDataFolder(plat::ProgramFolder());
    if (installed.empty()) return;
    if (FolderHoldsGameData(startFolder) && !SameFolder(startFolder, installed)) return;

    MakeAbsolute(&options->scriptPath, &absolutePaths[0]);
    MakeAbsolute(&options->dumpPath, &absolutePaths[1]);
    MakeAbsolute(&options->recordPath, &absolutePaths[2]);
    MakeAbsolute(&options->replayPath, &absolutePaths[3]);
    MakeSoundfontsAbsolute();
    fs::current_path(installed, error);
    if (error) return;

    // The first place that can be made and written keeps the score: the data
    // home, the home folder's, the folder the player started the game in.
    const std::string places[] = {ScoreFolder(std::getenv("XDG_DATA_HOME"), nullptr),
                                  ScoreFolder(nullptr, std::getenv("HOME")), startFolder};
    for (const std::string& folder : places) {
        if (folder.empty() || !MakeScoreFolder(folder) || !plat::CanKeepFileIn(folder.c_str(), "hiscore.dat"))
            continue;
        scorePath = (fs::path(folder) / "hiscore.dat").string();
        highScoreFile = scorePath.c_str();
        return;
    }
    std::fprintf(stderr,
                 "lopstrike: no folder can keep the best body count (not $XDG_DATA_HOME/lopstrike, "
                 "$HOME/.local/share/lopstrike or %s); the game plays on without saving it\n",
                 startFolder.c_str());
    highScoreFile = nullptr;
}
