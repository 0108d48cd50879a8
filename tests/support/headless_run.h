// Runs the real program headless on a script and collects its dump lines.
#pragma once
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct HeadlessResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
    std::vector<nlohmann::json> dumps;
    // The closing dump; a run that wrote none throws, as `at` does.
    const nlohmann::json& last() const;
    // The dump taken after frame F (the closing dump counts as its own frame's).
    const nlohmann::json& at(int frame) const;
    // The dump output as the program wrote it, kept until the test program ends.
    std::filesystem::path dumpFile;
};

struct HeadlessOptions {
    // Folder the game runs in; default: a fresh copy of the generated data.
    std::filesystem::path dataDir;
    std::vector<std::string> extraArgs;  // e.g. {"--fail-step", "mouse"}
};

// A fresh temporary folder, removed when the test program ends.
std::filesystem::path MakeTempDir(const std::string& tag);
// A fresh copy of the generated data folder (gfx, sfx, music), without hiscore.dat.
std::filesystem::path CopyOfGameData(const std::string& tag);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);
// The lines of `text` that are not empty.
std::vector<std::string> Lines(const std::string& text);

// Script lines for frames 3 to lastFrame that sweep the crosshair from the
// centre across the screen, dx pixels a frame, moving to the next of `rows` at
// each edge, and press the right button beside the left one every 90 frames,
// letting it go `release` frames later.
std::string SweepLines(int lastFrame, const std::vector<int>& rows, int dx, int release);

HeadlessResult RunHeadless(const std::string& script, const HeadlessOptions& options = {});

// The same run, with each dump cut down to `frame` and the named top-level
// fields (say "progress"): for scripts that dump many frames of which the
// test reads little, since a whole dump takes a quarter of a megabyte parsed.
HeadlessResult RunHeadlessKeeping(const std::string& script, const std::vector<std::string>& fields,
                                  const HeadlessOptions& options = {});

// Compares two dump files line by line, holding one dump of each at a time:
// empty when they hold the same dumps, otherwise where and how they first
// differ. `prepare`, when given, adjusts each pair before the comparison.
using DumpPairAdjuster = std::function<void(nlohmann::json& first, nlohmann::json& second)>;
std::string FirstDumpDifference(const std::filesystem::path& first, const std::filesystem::path& second,
                                const DumpPairAdjuster& prepare = {});
