/*
 * Reads the release number from the source tree and runs Makefile targets through the shell.
 */
#include "release/release_fixture.h"

#include <algorithm>
#include <thread>

#include "headless_run.h"
#include "install_fixture.h"

namespace fs = std::filesystem;

std::string Release() { return Lines(ReadFile(kSource / "VERSION")).at(0); }

bool InAClone() { return fs::exists(kSource / ".git"); }

int Make(const fs::path& folder, const std::string& args, const fs::path& log) {
    return Shell("env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS make -C " + Quote(folder) + " " + args + " >" +
                 Quote(log) + " 2>&1");
}

// hardware_concurrency may return 0 when the count is unknown: that becomes 1, and 32 becomes 8.
int Jobs() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }
