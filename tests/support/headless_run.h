// The game run headless on a script, its dumps read back: the common case
// of the runner (game_child.h), and the script and dump helpers around it.
#pragma once
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game_child.h"

// A plan of the run's folder (empty: a fresh copy of the data) and the
// arguments after the script's.
ChildSpec InFolder(const std::filesystem::path& dir, std::vector<std::string> args = {});

// Runs the game headless on `script` with every dump kept; `plan` gives the
// rest (dir: the data folder, args: e.g. {"--fail-step", "mouse"}).
ChildResult RunHeadless(const std::string& script, ChildSpec plan = {});

// The same run, with each dump cut down to `frame` and the named top-level
// fields (say "progress"): for scripts that dump many frames of which the
// test reads little, since a whole dump takes a quarter of a megabyte parsed.
ChildResult RunHeadlessKeeping(const std::string& script, const std::vector<std::string>& fields,
                               ChildSpec plan = {});

// Script lines for frames 3 to lastFrame that sweep the crosshair from the
// centre across the screen, dx pixels a frame, moving to the next of `rows` at
// each edge, and press the right button beside the left one every 90 frames,
// letting it go `release` frames later.
std::string SweepLines(int lastFrame, const std::vector<int>& rows, int dx, int release);

// Compares two dump files line by line, holding one dump of each at a time:
// empty when they hold the same dumps, otherwise where and how they first
// differ. `prepare`, when given, adjusts each pair before the comparison.
using DumpPairAdjuster = std::function<void(nlohmann::json& first, nlohmann::json& second)>;
std::string FirstDumpDifference(const std::filesystem::path& first, const std::filesystem::path& second,
                                const DumpPairAdjuster& prepare = {});
