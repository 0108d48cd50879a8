// The files one run reads and writes, checked at start-up before anything
// is written: two names of one file would mix two outputs in it, or cut a
// file while it is read.
#pragma once
#include <cstddef>

#include "session/session.h"

namespace session {

struct RunFile {
    const char* role;  // what it is to the player: "the dump", "the data file"
    const char* path;
};

// False, with the clash in `why`, when a file the run writes (the dump, the
// recording, the screenshots its script names) is also another file it
// writes, the script or recording it plays, or one of `reads`. Screenshots
// may name one file again, each replacing the one before.
bool RunFilesAreApart(const LaunchOptions& options, const RunFile* reads, size_t readCount, char* why,
                      size_t whySize);

}  // namespace session
