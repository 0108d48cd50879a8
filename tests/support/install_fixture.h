// Installing the build into a prefix of the test's own, as `make install
// PREFIX=...` does, and uninstalling it with `make uninstall`.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game_child.h"

inline const std::string kAppId = "io.github.lopstrike.Lopstrike";

std::string Quote(const std::filesystem::path& p);
// The build installed into a fresh prefix (a folder of its own in the test's
// temporary folder).
std::filesystem::path Install(const std::string& tag);
// The same into `prefix`, whose parent folder exists.
std::filesystem::path InstallAt(const std::filesystem::path& prefix);
// `make uninstall PREFIX=prefix`; its exit code, its output in `output`.
int Uninstall(const std::filesystem::path& prefix, std::string* output);
// Every file (not folder) below `root`, relative to it.
std::set<std::string> FilesBelow(const std::filesystem::path& root);
// A desktop entry's keys and their values, as written ("Name[de]" its own key).
std::map<std::string, std::string> DesktopEntry(const std::filesystem::path& path);
// hiscore.dat's four bytes for `value`.
std::string Score(int32_t value);
