/*
 * Records a desktop run into a time-stamped file of its own and trims the folder afterwards.
 * StartKeepingGame opens the folder, claims an unused name in it and hands the new file to the
 * recorder; FinishKeepingGame later removes that file or lets it stay, then drops surplus older
 * ones. Between the two calls the state lives in the variables below, and a `folder` of -1 means
 * that nothing is being kept, so the second call does nothing.
 */
#include "app/desktop/kept_games.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "game/hud.h"
#include "platform/own_folder.h"
#include "platform/paths.h"
#include "session/recorder.h"

namespace {

const char kFolderName[] = "games";
// The time stamp's shape: a digit wherever 'd' stands.
const char kStampShape[] = "dddd-dd-dd_dd-dd-dd";
constexpr size_t kStampLength = sizeof kStampShape - 1;

int folder = -1;
std::string folderPath;  // for messages
std::string ownName;     // this run's recording in the folder
std::string ownPath;     // the recorder names it in its messages

const char* Reason(int error) {
    switch (error) {
        case ELOOP: return "it is a link";
        case ENOTDIR: return "it is not a folder";
        case EPERM: return "it is another user's";
        default: return std::strerror(error);
    }
}

std::string NameFor(const std::tm& start, int attempt) {
    char stamp[32];
    // A year of five digits would change the length, and a failed call gives 0. The stamp of zeros
    // still has the shape Order accepts, so such a file can be dropped later.
    if (std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &start) != kStampLength)
        std::snprintf(stamp, sizeof stamp, "0000-00-00_00-00-00");
    std::string name = stamp;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + ".txt";
}

// The place of a kept recording's name among the others, by the time it
// started and then its number; -1 for any other name, which is never touched.
long long Order(const std::string& name) {
    // The min keeps a name shorter than four characters from wrapping the unsigned subtraction.
    const size_t end = name.size() - std::min<size_t>(name.size(), 4);
    if (name.size() < kStampLength + 4 || name.compare(end, 4, ".txt") != 0) return -1;
    long long order = 0;
    for (size_t i = 0; i < kStampLength; ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(name[i])) != 0;
        if (kStampShape[i] == 'd' ? !digit : name[i] != kStampShape[i]) return -1;
        if (digit) order = order * 10 + (name[i] - '0');
    }
    long long number = 1;
    if (end > kStampLength) {
        const size_t digits = end - kStampLength - 1;
        // The number has one to three digits and no leading zero: -2 and -10 count, -02 and -1000
        // do not.
        if (name[kStampLength] != '-' || digits == 0 || digits > 3 || name[kStampLength + 1] == '0') return -1;
        number = 0;
        for (size_t i = kStampLength + 1; i < end; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
            number = number * 10 + (name[i] - '0');
        }
    }
    // The number is at most 999, so it never reaches into the time: 2025-06-01_14-03-27-2.txt
    // gives 20250601140327002, and the same name without -2 ends in 001.
    return order * 1000 + number;
}

// Of the kept recordings other than this run's, the newest `keep` stay.
void DropOldest(size_t keep) {
    std::vector<std::pair<long long, std::string>> kept;
    for (const std::string& name : plat::FileNamesIn(folder))
        if (name != ownName && Order(name) >= 0) kept.emplace_back(Order(name), name);
    if (kept.size() <= keep) return;
    // By Order and not by text, which would put -10 before -2; newest first, so those past `keep`
    // are the oldest.
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = keep; i < kept.size(); ++i) {
        if (plat::RemoveFileIn(folder, kept[i].second.c_str())) continue;
        std::fprintf(stderr, "lopstrike: cannot drop the old game %s/%s: %s\n", folderPath.c_str(),
                     kept[i].second.c_str(), std::strerror(errno));
        // One failure ends the pass, so it gives a single message; the surplus is tried again
        // after a later run.
        return;
    }
}

void GiveUp() {
    plat::CloseFolder(folder);
    folder = -1;
}

}  // namespace

void StartKeepingGame(const session::LaunchOptions& options) {
    GiveUp();
    if (options.headless || options.replayPath || options.recordPath || !highScoreFile) return;
    std::string parent = plat::ParentPath(highScoreFile);
    if (parent.empty()) parent = ".";
    folderPath = plat::JoinPath(plat::NormalAbsolutePath(parent), kFolderName);
    if (!folderPath.empty() && folderPath.back() == '/') folderPath.pop_back();

    folder = plat::OpenOwnFolder(parent.c_str(), kFolderName);
    int fd = -1;
    if (folder >= 0) {
        const std::time_t now = std::time(nullptr);
        const std::tm* local = std::localtime(&now);
        const std::tm start = local ? *local : std::tm{};
        for (int attempt = 1; attempt <= 99 && fd < 0; ++attempt) {
            ownName = NameFor(start, attempt);
            fd = plat::CreateFileIn(folder, ownName.c_str());
            // Only a taken name leads to the next number; after any other error, errno is left as
            // it is for the message below.
            if (fd < 0 && errno != EEXIST) break;
        }
    }
    if (fd < 0) {
        std::fprintf(stderr, "lopstrike: cannot keep this game in %s: %s; the game plays on\n", folderPath.c_str(),
                     Reason(errno));
        return GiveUp();
    }
    ownPath = folderPath + "/" + ownName;
    // A first write that fails was said by the recorder.
    if (!session::StartKeptRecording(fd, ownPath.c_str())) {
        plat::RemoveFileIn(folder, ownName.c_str());
        GiveUp();
    }
}

void FinishKeepingGame(uint32_t firstGameFrame) {
    if (folder < 0) return;
    // A recording cut before the first game began holds no game.
    const bool keep = firstGameFrame != 0 && session::RecordedFrames() >= firstGameFrame;
    if (!keep && !plat::RemoveFileIn(folder, ownName.c_str()))
        std::fprintf(stderr, "lopstrike: cannot remove %s, which holds no game: %s\n", ownPath.c_str(),
                     std::strerror(errno));
    // DropOldest does not count this run's file, so a kept one takes one of the five places and
    // leaves four; without it five older ones may stay.
    DropOldest(keep ? kKeptGames - 1 : kKeptGames);
    GiveUp();
}
