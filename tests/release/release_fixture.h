// What the release tests share: the source tree's release number, and the
// Makefile's own targets run as a player or packager runs them.
#pragma once
#include <filesystem>
#include <string>

inline const std::filesystem::path kSource = LOPSTRIKE_SOURCE_DIR;

// The number in VERSION.
std::string Release();
// True in a git clone: the archives are made from its last commit.
bool InAClone();
// `make -C FOLDER ARGS` with its output in `log`; its exit code. Not under
// the test's own make, whose job server it must not share.
int Make(const std::filesystem::path& folder, const std::string& args, const std::filesystem::path& log);
// The compile jobs a release test may take (ctest counts them, PROCESSORS).
int Jobs();
