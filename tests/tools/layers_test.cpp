// The platform is the machine alone and the session sits on it: each folder
// includes only the folders below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "temp_files.h"

namespace fs = std::filesystem;

namespace {

// The folders a file's own includes name ("platform/x.h" names platform).
std::set<std::string> IncludedFolders(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const std::regex include(R"re(#include\s+"([a-z_]+)/)re");
    std::set<std::string> folders;
    for (std::sregex_iterator m(s.begin(), s.end(), include), end; m != end; ++m) folders.insert((*m)[1]);
    return folders;
}

void ExpectOnly(const char* folder, const std::set<std::string>& allowed) {
    const fs::path root = fs::path(LOPSTRIKE_SOURCE_DIR) / "src" / folder;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        for (const std::string& named : IncludedFolders(entry.path()))
            EXPECT_TRUE(allowed.count(named)) << entry.path() << " includes from " << named;
    }
    EXPECT_GT(files, 0) << root;
}

}  // namespace

TEST(Layers, ThePlatformIncludesOnlyItself) { ExpectOnly("platform", {"platform"}); }

TEST(Layers, TheSessionIncludesOnlyThePlatformAndItself) { ExpectOnly("session", {"platform", "session"}); }

namespace {

// Every name `pattern` finds (its first group) in the files below src/FOLDER.
std::set<std::string> NamesIn(const char* folder, const std::regex& pattern) {
    std::set<std::string> names;
    const fs::path root = fs::path(LOPSTRIKE_SOURCE_DIR) / "src" / folder;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string s = ReadFile(entry.path());
        for (std::sregex_iterator m(s.begin(), s.end(), pattern), end; m != end; ++m) names.insert((*m)[1]);
    }
    return names;
}

}  // namespace

// A device call the session has a door for goes through that door from
// every layer above it, never straight to the platform: the door is where
// a headless run, a replay or a failed set-up step takes the call elsewhere.
TEST(Layers, AboveTheSessionADeviceIsReachedThroughTheSessionsDoor) {
    // The doors: the functions session/devices.h and session/device_calls.h declare.
    std::set<std::string> doors;
    for (const char* header : {"devices.h", "device_calls.h"}) {
        const std::string s = ReadFile(fs::path(LOPSTRIKE_SOURCE_DIR) / "src/session" / header);
        const std::regex declared(R"re(\n[A-Za-z_:<>*& ]+[ *&]([A-Z][A-Za-z0-9]*)\()re");
        for (std::sregex_iterator m(s.begin(), s.end(), declared), end; m != end; ++m) doors.insert((*m)[1]);
    }
    ASSERT_TRUE(doors.count("PlaySoundBuffer") && doors.count("ShowSystemCursor") && doors.count("PlayMidiSong"));
    const std::regex platformCall(R"re(plat::([A-Z][A-Za-z0-9]*)\s*\()re");
    for (const char* folder : {"app", "game", "graphics", "audio", "input", "core"})
        for (const std::string& called : NamesIn(folder, platformCall))
            EXPECT_FALSE(doors.count(called)) << "src/" << folder << " calls plat::" << called
                                              << " where the session has a door for it";
}
