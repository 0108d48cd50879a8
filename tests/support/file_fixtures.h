// Fixtures for the tests of the files the game reads and writes.
//
// Parts of a test that need a process of their own: as a user without rights
// on the test's files (root ignores permission bits), in a mount namespace of
// its own (a tmpfs mounted there goes when the process ends, whatever
// happens), or under a time limit (a read that could hang for ever).
#pragma once
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "headless_run.h"

struct ChildResult {
    int exitCode = -1;   // 128 + the signal number when a signal ended it
    std::string report;  // what the child said went wrong
    bool ok() const { return exitCode == 0; }
};

// A step run in the child; on failure it says why in `*why` and gives false.
using ChildStep = std::function<bool(std::string* why)>;

// Runs `body` in a forked child, which is killed after `timeoutSeconds`.
ChildResult RunInChild(const ChildStep& body, unsigned timeoutSeconds = 60);

struct ChildRunOptions {
    ChildStep prepare;  // first, in the child; failing gives exit code 125
    ChildStep finish;   // in the same child once the program ended; failing gives 124
    std::vector<std::string> launcher;  // a command and its arguments to run the program with
    unsigned timeoutSeconds = 120;      // then the program is killed
};

// Runs the real program headless on `script` in `dataDir`, in a child of its
// own (so that what `prepare` did, a mount or a change of user, holds for the
// program and for `finish`). The script, dump and output files go in `work`,
// which the child must be able to write; a failed step's report goes to the
// output.
HeadlessResult RunHeadlessInChild(const std::string& script, const std::filesystem::path& dataDir,
                                  const std::filesystem::path& work, const ChildRunOptions& options);

// In a child: as root, become "nobody" for good; as any other user, stay.
bool BecomeUnprivileged(std::string* why);

// In a child: a mount namespace of its own (and a user namespace when not
// root), then a tmpfs mounted at `dir` with mount options `options`.
bool MountPrivateTmpfs(const std::filesystem::path& dir, const std::string& options, std::string* why);

// Whether MountPrivateTmpfs works on this machine; `why` says why not.
bool CanMountPrivateTmpfs(std::string* why);

// Creates empty files in `dir` until no more can be made; false unless that
// ended for want of inodes.
bool UseUpInodes(const std::filesystem::path& dir, std::string* why);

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

// The names in a folder (not its subfolders).
std::set<std::string> NamesIn(const std::filesystem::path& dir);

// Copies the generated game data (gfx, sfx, music) into `dir`, made if missing.
void CopyGameDataTo(const std::filesystem::path& dir);
