// Folders and files the tests make for themselves, all under one temporary
// folder per test program, removed when it ends.
#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// A fresh temporary folder, removed when the test program ends.
std::filesystem::path MakeTempDir(const std::string& tag);
// A fresh copy of the generated data folder (gfx, sfx, music), without hiscore.dat.
std::filesystem::path CopyOfGameData(const std::string& tag);
// Copies the generated game data (gfx, sfx, music) into `dir`, made if missing.
void CopyGameDataTo(const std::filesystem::path& dir);

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);
// The lines of `text` that are not empty.
std::vector<std::string> Lines(const std::string& text);
// The names in a folder (not its subfolders).
std::set<std::string> NamesIn(const std::filesystem::path& dir);

// A folder under /tmp that any user may enter and read (and write, for
// `work`), removed with its contents when it goes out of scope.
struct OpenTempDir {
    std::filesystem::path path;
    std::filesystem::path work;  // writable by anyone
    explicit OpenTempDir(const std::string& tag);
    ~OpenTempDir();
    OpenTempDir(const OpenTempDir&) = delete;
    OpenTempDir& operator=(const OpenTempDir&) = delete;
};
